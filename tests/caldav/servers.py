"""CalDAV servers from Debian for the sync tests: Radicale and Xandikos, each with its own
folder, a port the kernel picks on 127.0.0.1, and a plain client (curl) beside the sync."""
import os
import shutil
import signal
import subprocess
import time
import urllib.parse


def listening_port(pid, timeout=10.0):
    """The TCP port the process listens on, read from /proc (neither server prints the
    port it was given for port 0 in the same way)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        inodes = set()
        try:
            for fd in os.listdir(f"/proc/{pid}/fd"):
                try:
                    target = os.readlink(f"/proc/{pid}/fd/{fd}")
                except OSError:
                    continue
                if target.startswith("socket:["):
                    inodes.add(target[8:-1])
        except FileNotFoundError:
            raise RuntimeError("server ended at start")
        with open("/proc/net/tcp") as table:
            for line in table.readlines()[1:]:
                fields = line.split()
                if fields[3] == "0A" and fields[9] in inodes:  # LISTEN
                    return int(fields[1].split(":")[1], 16)
        time.sleep(0.05)
    raise RuntimeError("server did not listen")


class Server:
    user = "alice"
    password = "s3cret-pässword"
    calendar = "/alice/cal/"
    needs_login = True
    time_range_reads_rdate = True
    has_sync_collection = True
    port = 0

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.process = None

    scheme = "http"

    @property
    def url(self):
        return f"{self.scheme}://127.0.0.1:{self.port}/"

    def stop(self):
        if self.process:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None

    def start(self):
        """Starts the server; again on the port it had, after a stop."""
        with open(os.path.join(self.folder, "server.log"), "ab") as log:
            self.process = subprocess.Popen(self.command(), stdout=subprocess.DEVNULL, stderr=log)
        self.port = listening_port(self.process.pid)

    def curl(self, method, path, body=None, headers=(), check=True):
        """(status, headers, body) of one request by a second client."""
        args = ["curl", "-s", "-S", "-X", method, "-D", "-", "-o", "-"]
        if body is not None:
            args += ["-H", "Content-Type: " + ("application/xml" if method in ("REPORT", "PROPFIND", "PROPPATCH") else "text/calendar")]
        if self.needs_login:
            # The password goes to curl in a config file on stdin, not on its command line.
            args += ["-K", "-"]
        for header in headers:
            args += ["-H", header]
        config = f'user = "{self.user}:{self.password}"\n' if self.needs_login else ""
        if body is not None:
            data_file = os.path.join(self.folder, "curl-body")
            with open(data_file, "wb") as f:
                f.write(body.encode() if isinstance(body, str) else body)
            args += ["--data-binary", "@" + data_file]
        args.append(urllib.parse.urljoin(self.url, urllib.parse.quote(path)))
        out = subprocess.run(args, input=config.encode(), capture_output=True, check=check, timeout=30).stdout
        head, _, rest = out.partition(b"\r\n\r\n")
        while head.startswith(b"HTTP/1.1 100"):
            head, _, rest = rest.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        status = int(lines[0].split()[1]) if lines and lines[0] else 0
        heads = {l.split(":", 1)[0].lower(): l.split(":", 1)[1].strip() for l in lines[1:] if ":" in l}
        return status, heads, rest.decode("utf-8", "replace")


class Radicale(Server):
    name = "radicale"
    scheme = "http"

    def __init__(self, folder, certificate=None):
        super().__init__(folder)
        self.certificate = certificate  # (certificate file, key file) for https
        with open(os.path.join(folder, "users"), "w", encoding="utf-8") as f:
            f.write(f"{self.user}:{self.password}\n")
        self.collections = os.path.join(folder, "collections")

    def command(self):
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            tls = (f"ssl = True\ncertificate = {self.certificate[0]}\nkey = {self.certificate[1]}\n"
                   if self.certificate else "")
            f.write(f"[server]\nhosts = 127.0.0.1:{self.port}\n{tls}"
                    f"[auth]\ntype = htpasswd\nhtpasswd_filename = {self.folder}/users\n"
                    "htpasswd_encryption = plain\n"
                    f"[storage]\nfilesystem_folder = {self.collections}\n"
                    "[logging]\nlevel = warning\n")
        # Debian's own command (Debian's python3), whatever python3 is first on PATH.
        return ["/usr/bin/radicale", "--config", config]

    def start(self):
        super().start()
        if not os.path.isdir(os.path.join(self.collections, "collection-root", "alice", "cal")):
            status, _, _ = self.curl("MKCALENDAR", self.calendar)
            assert status == 201, status


class Xandikos(Server):
    name = "xandikos"
    user = "user"
    calendar = "/user/calendars/calendar/"
    needs_login = False  # Xandikos leaves logins to a proxy in front of it
    time_range_reads_rdate = False  # 0.2.8 indexes the DTSTART day only

    def command(self):
        return ["/usr/bin/xandikos", "--defaults", "-d", os.path.join(self.folder, "root"),
                "-l", "127.0.0.1", "-p", str(self.port)]


def available(server_class):
    command = server_class.name.split("-")[0]
    return os.path.exists("/usr/bin/" + command) and shutil.which("curl") is not None


class RadicaleWithoutSyncCollection(Radicale):
    """Radicale behind a proxy that refuses sync-collection: the ctag and ETags decide."""
    name = "radicale-without-sync-collection"
    has_sync_collection = False

    def __init__(self, folder):
        super().__init__(folder)
        self.inner = Radicale(os.path.join(folder, "inner"))
        self.proxy_port = 0

    def start(self):
        self.inner.start()
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), "no_sync_collection.py"),
             "--target-port", str(self.inner.port), "--port", str(self.port)], stdout=subprocess.DEVNULL)
        self.port = listening_port(self.process.pid)

    def stop(self):
        super().stop()
        self.inner.stop()


class RadicaleWithBadAnswers(Radicale):
    """Radicale behind a proxy whose REPORT answers misbehave (bad_answers.py, by mode)."""
    name = "radicale-with-bad-answers"

    def __init__(self, folder, mode, *options):
        super().__init__(folder)
        self.inner = Radicale(os.path.join(folder, "inner"))
        self.mode = mode
        self.options = list(options)

    def start(self):
        self.inner.start()
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), "bad_answers.py"),
             "--target-port", str(self.inner.port), "--mode", self.mode, *self.options], stdout=subprocess.DEVNULL)
        self.port = listening_port(self.process.pid)

    def stop(self):
        super().stop()
        self.inner.stop()
