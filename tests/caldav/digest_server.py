"""A server that asks for a Digest login (RFC 7616: MD5, qop=auth, the password hashed in
UTF-8) and answers 403 to every request that passes it: enough to tell a login that went
through from one that did not. Listens on 127.0.0.1 on a port the kernel picks.
Usage: digest_server.py USER PASSWORD"""
import hashlib
import http.server
import re
import sys

USER, PASSWORD = sys.argv[1], sys.argv[2]
REALM, NONCE = "digest-test", "5f1c0b8a9e"


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


class Digest(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self):
        length = int(self.headers.get("Content-Length", 0))
        if length:
            self.rfile.read(length)
        given = dict(re.findall(r'(\w+)="?([^",]*)"?', self.headers.get("Authorization", "")[7:]))
        expected = None
        if given.get("username") == USER and "uri" in given:
            a1, a2 = md5(f"{USER}:{REALM}:{PASSWORD}"), md5(f"{self.command}:{given['uri']}")
            expected = md5(f"{a1}:{NONCE}:{given.get('nc')}:{given.get('cnonce')}:{given.get('qop')}:{a2}")
        if expected is None or given.get("response") != expected:
            self.send_response(401)
            self.send_header("WWW-Authenticate",
                             f'Digest realm="{REALM}", nonce="{NONCE}", qop="auth", algorithm=MD5, charset=UTF-8')
        else:
            self.send_response(403)
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_GET = do_PROPFIND = do_REPORT = do_PUT = answer

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", 0), Digest).serve_forever()
