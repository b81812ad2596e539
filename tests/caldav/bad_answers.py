"""A CalDAV server whose REPORT answers misbehave: forwards every request to another server,
except REPORTs, which it answers as --mode says. Listens on 127.0.0.1 on a port the kernel
picks.

  flood    a multistatus that never ends (up to --megabytes), without a length
  big      a whole, valid multistatus of about --megabytes of removed items, without a length
  trickle  the real answer in pieces, one every --pause seconds, over --pieces pieces
  stall    half the real answer, then nothing for --pause seconds, then the rest
  refuse-new  412 to every PUT of a new item (If-None-Match), the REPORTs as they are
"""
import argparse
import http.client
import http.server
import time

RESPONSE = ('<D:response><D:href>/alice/cal/flood-{:09d}.ics</D:href>'
            '<D:status>HTTP/1.1 404 Not Found</D:status></D:response>\n')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--target-port", type=int, required=True)
    parser.add_argument("--mode", choices=("flood", "big", "trickle", "stall", "refuse-new"), required=True)
    parser.add_argument("--megabytes", type=int, default=200)
    parser.add_argument("--pause", type=float, default=1.0)
    parser.add_argument("--pieces", type=int, default=6)
    args = parser.parse_args()
    target = args.target_port

    class Answer(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def forward(self, body):
            upstream = http.client.HTTPConnection("127.0.0.1", target, timeout=30)
            headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
            upstream.request(self.command, self.path, body=body, headers=headers)
            answer = upstream.getresponse()
            data = answer.read()
            upstream.close()
            return answer, data

        def head(self, status, reason, headers, length=None):
            self.send_response_only(status, reason)
            for name, value in headers:
                if name.lower() not in ("content-length", "connection", "transfer-encoding", "date", "server"):
                    if name.lower() == "location":
                        value = value.replace(f":{target}/", f":{self.server.server_port}/")
                    self.send_header(name, value)
            if length is None:
                # The end of the answer is the end of the connection.
                self.send_header("Connection", "close")
                self.close_connection = True
            else:
                self.send_header("Content-Length", str(length))
            self.end_headers()

        def endless(self, complete):
            self.head(207, "Multi-Status", [("Content-Type", "application/xml; charset=utf-8")])
            self.wfile.write(b'<?xml version="1.0" encoding="utf-8"?>\n<D:multistatus xmlns:D="DAV:">\n')
            sent, i, limit = 0, 0, args.megabytes << 20
            while sent < limit:
                chunk = "".join(RESPONSE.format(i + k) for k in range(500)).encode()
                i += 500
                self.wfile.write(chunk)
                sent += len(chunk)
            if complete:
                self.wfile.write(b"<D:sync-token>http://example.org/sync/big</D:sync-token></D:multistatus>\n")

        def handle_one_request(self):
            self.raw_requestline = self.rfile.readline(65537)
            if not self.raw_requestline:
                self.close_connection = True
                return
            if not self.parse_request():
                return
            length = int(self.headers.get("Content-Length", 0))
            body = self.rfile.read(length) if length else None
            if self.command == "PUT" and args.mode == "refuse-new" and self.headers.get("If-None-Match"):
                self.head(412, "Precondition Failed", [], 0)
                return
            if self.command != "REPORT" or args.mode == "refuse-new":
                answer, data = self.forward(body)
                self.head(answer.status, answer.reason, answer.getheaders(), len(data))
                self.wfile.write(data)
                return
            if args.mode in ("flood", "big"):
                self.endless(args.mode == "big")
                return
            answer, data = self.forward(body)
            self.head(answer.status, answer.reason, answer.getheaders(), len(data))
            if answer.status != 207:  # a login asked for: at once, as servers do
                self.wfile.write(data)
                return
            if args.mode == "trickle":
                step = max(1, -(-len(data) // args.pieces))
                for start in range(0, len(data), step):
                    self.wfile.write(data[start:start + step])
                    self.wfile.flush()
                    time.sleep(args.pause)
            else:
                self.wfile.write(data[:len(data) // 2])
                self.wfile.flush()
                time.sleep(args.pause)
                self.wfile.write(data[len(data) // 2:])

        def handle(self):
            try:
                super().handle()
            except (BrokenPipeError, ConnectionResetError):
                pass  # the client gave up, as it should

        def log_message(self, *args):
            pass

    http.server.ThreadingHTTPServer(("127.0.0.1", 0), Answer).serve_forever()


if __name__ == "__main__":
    main()
