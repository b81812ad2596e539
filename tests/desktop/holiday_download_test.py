#!/usr/bin/env python3
"""chengxing-calendar --update-holidays against a local HTTPS server (a port the kernel
picked, a certificate authority of the test's own, trusted through SSL_CERT_FILE): a good
2027 file becomes 2027's lines of the user's holidays.txt, the other years kept; a cut-off
or malformed file, a 404, a transfer cut short, a timeout, an untrusted certificate and an
http address each leave the file byte for byte as it was, exit with 1 and say why in one
line. With the address of the settings, "{year}" in it, this year's file is fetched, and
from November on the next year's too, which may not be out yet (faked clock).
Usage: holiday_download_test.py CALENDAR"""
import http.server
import os
import re
import socketserver
import ssl
import subprocess
import sys
import tempfile
import glob
import threading
import time

calendar = sys.argv[1]
failures = []

GOOD = ('{"year":2027,"papers":["https://www.gov.cn/x.htm"],"days":['
        '{"name":"元旦","date":"2027-01-01","isOffDay":true},'
        '{"name":"春节","date":"2027-02-06","isOffDay":true},'
        '{"name":"春节","date":"2027-02-20","isOffDay":false}]}').encode()


MISSING: set[int] = set()  # the years whose file is not out yet


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, body: bytes, length: int | None = None, status: int = 200):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(length if length is not None else len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        good = re.fullmatch(r"/good/(\d{4})\.json", self.path)
        if good and int(good.group(1)) not in MISSING:  # the file of any year but those
            self.send(GOOD.replace(b"2027", good.group(1).encode()))
        elif self.path == "/malformed/2027.json":
            self.send(GOOD.replace(b'"isOffDay":false', b'"isOffDay":"no"'))
        elif self.path == "/cut/2027.json":
            self.send(GOOD[:70])
        elif self.path == "/short/2027.json":  # says more than it sends, then hangs up
            self.send(GOOD[:70], length=len(GOOD))
            self.close_connection = True
        elif self.path == "/slow/2027.json":
            time.sleep(4)
            self.send(GOOD)
        else:
            self.send(b"File not found", status=404)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def certificates(folder: str):
    """A CA, a server certificate for localhost signed by it, and a second, unrelated CA;
    valid from now until after the faked days below."""
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)
    for name in ("ca", "other"):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key", "-out", f"{name}.pem",
                "-days", "800", "-subj", f"/CN={name} test authority")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=localhost")
    with open(os.path.join(folder, "names"), "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "800", "-extfile", "names")


with tempfile.TemporaryDirectory() as work:
    certificates(work)
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(work, "server.pem"), os.path.join(work, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # By its address: where "localhost" is ::1 first (a fresh Debian's /etc/hosts), Qt 6.4
    # tries that too and then waits out its timeout on a transfer cut short.
    base = f"https://127.0.0.1:{server.server_address[1]}"

    home = os.path.join(work, "home")
    config = os.path.join(home, "config", "Calendar")
    os.makedirs(config)
    with open(os.path.join(config, "Calendar.conf"), "w") as f:
        f.write("[holidays]\ntimeoutSeconds=2\n")
    data = os.path.join(home, "data", "Calendar", "Calendar")
    os.makedirs(data)
    user_file = os.path.join(data, "holidays.txt")
    MINE = "# 我的\n2025-10-08 休 国庆节\n2027-02-06 班 春节\n"

    def run(address: str | None, ca: str = "ca.pem", today: str | None = None):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LC_ALL": "C.UTF-8",
               "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CONFIG_HOME": os.path.join(home, "config"),
               "SSL_CERT_FILE": os.path.join(work, ca)}
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if today:
            env.update({"LD_PRELOAD": glob.glob("/usr/lib/*/faketime/libfaketime.so.1")[0],
                        "FAKETIME": f"@{today} 10:00:00", "FAKETIME_DONT_FAKE_MONOTONIC": "1"})
            # libfaketime also moves the clock of timed thread waits, so Qt's wait for its
            # network thread to end can time out at once and leave that thread behind at
            # exit: no leak of the program's, and the runs without faketime still check.
            if "ASAN_OPTIONS" in env:
                env["ASAN_OPTIONS"] += ":detect_leaks=0"
        r = subprocess.run([calendar, "--update-holidays", *([address] if address else [])], env=env,
                           capture_output=True, timeout=60)
        return r.returncode, r.stdout.decode(), r.stderr.decode()

    # address, CA file, a pattern of the one line on stderr
    REFUSED = [
        ("/malformed/2027.json", "ca.pem", r"第 3 天缺少 name、date 或 isOffDay"),
        ("/cut/2027.json", "ca.pem", r"不是完整的 JSON 文件"),
        ("/short/2027.json", "ca.pem", r"连接已关闭|对方关闭了连接|不是完整的 JSON 文件"),
        ("/none/2027.json", "ca.pem", r"服务器答复 404（没有这个文件）"),
        ("/slow/2027.json", "ca.pem", r"连接超时（2 秒内没有下载完）"),
        ("/good/2027.json", "other.pem", r"安全连接（TLS）失败：证书的颁发者不在系统信任的证书中"),
        ("http://localhost:9/2027.json", "ca.pem", r"只从 https 地址下载"),
    ]
    for path, ca, pattern in REFUSED:
        with open(user_file, "w", encoding="utf-8") as f:
            f.write(MINE)
        # Only the slow answer is meant to outlast the timeout; the others have time to
        # spare on a loaded machine.
        with open(os.path.join(config, "Calendar.conf"), "w") as f:
            f.write(f"[holidays]\ntimeoutSeconds={2 if path.startswith('/slow/') else 30}\n")
        address = path if path.startswith("http:") else base + path
        code, out, err = run(address, ca)
        lines = err.splitlines()
        after = open(user_file, encoding="utf-8").read()
        if code != 1 or len(lines) != 1 or not re.search(pattern, lines[0]) or \
                "节假日安排没有改动" not in lines[0] or out or after != MINE:
            failures.append(f"{path} ({ca}): status {code}, stdout {out!r}, stderr {err!r}, "
                            f"file {'unchanged' if after == MINE else 'CHANGED: ' + repr(after)}; want /{pattern}/")

    code, out, err = run(base + "/good/2027.json")
    after = open(user_file, encoding="utf-8").read()
    want = MINE.replace("2027-02-06 班 春节\n", "") + f"\n# 2027 年放假安排：来自 {base}/good/2027.json，"
    if code != 0 or err or not out.startswith("已更新 2027 年节假日安排：放假 2 天，调休上班 1 天") or \
            not after.startswith(want) or \
            not after.endswith("更新\n2027-01-01 休 元旦节\n2027-02-06 休 春节\n2027-02-20 班 春节\n"):
        failures.append(f"the good file: status {code}, stdout {out!r}, stderr {err!r}, file {after!r}")

    # The settings' address: this year's file; from November on the next one's as well.
    with open(os.path.join(config, "Calendar.conf"), "w") as f:
        f.write(f"[holidays]\ntimeoutSeconds=30\naddress={base}/good/{{year}}.json\n")
    # Faked days from now on (the certificates are valid from now): 20 December of a year,
    # whose next year is not out yet, and 5 January of that next year.
    now = time.localtime()
    year = now.tm_year if (now.tm_mon, now.tm_mday) <= (12, 20) else now.tm_year + 1
    MISSING.add(year + 1)
    for today, lines in ((f"{year}-12-20", [f"已更新 {year} 年节假日安排", f"{year + 1} 年的放假安排尚未发布"]),
                         (f"{year + 1}-01-05", None)):
        with open(user_file, "w", encoding="utf-8") as f:
            f.write(MINE)
        code, out, err = run(None, today=today)
        got = [line.split("：")[0].split("（")[0] for line in out.splitlines()]
        if lines is None:  # that year's file is not there: it fails, and nothing changes
            ok = code == 1 and f"无法更新 {year + 1} 年节假日安排：服务器答复 404" in err and \
                open(user_file, encoding="utf-8").read() == MINE
        else:
            ok = code == 0 and not err and got == lines
        if not ok:
            failures.append(f"today {today}: status {code}, stdout {out!r}, stderr {err!r}")
    server.shutdown()

if failures:
    sys.exit("FAIL:\n" + "\n".join(failures))
print("ok")
