"""The sync (chengxing-calendar-sync) against real CalDAV servers from Debian, with curl as
a second client: discovery, both directions, lunar rules through the RDATE form, merges
and conflict copies, an unknown sync token, deletes both ways, offline edits, kill -9
during a sync, the keyring, and the time of a 100-event sync."""
import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Radicale, RadicaleWithBadAnswers, RadicaleWithoutSyncCollection, Xandikos, available  # noqa: E402

SYNC = None
PROGRAM = None  # chengxing-calendar, whose --add-account and --sync run SYNC
WORK = None
ORACLE = None  # tests/data/lunar-rules.txt
SANITIZED = False  # AddressSanitizer's shadow and quarantine make memory figures meaningless

DAV = "{DAV:}"
CAL = "{urn:ietf:params:xml:ns:caldav}"


def ics(uid, summary, start="20270101", lines=()):
    """One all-day event as the store writes it: a file per event."""
    body = [f"UID:{uid}", "DTSTAMP:20261201T000000Z", f"DTSTART;VALUE=DATE:{start}",
            f"DTEND;VALUE=DATE:{int(start) + 1}", f"SUMMARY:{summary}", *lines]
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n" + \
        "".join(l + "\r\n" for l in body) + "END:VEVENT\r\nEND:VCALENDAR\r\n"


def unfolded(text):
    return re.sub(r"\r?\n[ \t]", "", text)


def value(text, name):
    """The value of the first property `name` (parameters skipped), or None."""
    for line in unfolded(text).splitlines():
        if re.match(rf"{name}[;:]", line):
            return line.split(":", 1)[1]
    return None


class Device:
    """One machine: its own home, data and config folders, no keyring (its session bus
    is one that does not exist), and the sync command."""

    def __init__(self, root):
        self.root = root
        self.env = {"HOME": root, "XDG_DATA_HOME": os.path.join(root, "data"),
                    "XDG_CONFIG_HOME": os.path.join(root, "config"), "LC_ALL": "C.UTF-8",
                    "PATH": "/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(root, "no-bus"),
                    "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", ""), "LSAN_OPTIONS": os.environ.get("LSAN_OPTIONS", ""),
                    "TZ": "UTC"}
        self.agenda = os.path.join(root, "data", "Calendar", "Calendar", "agenda")
        self.sync_folder = os.path.join(root, "data", "Calendar", "Calendar", "sync")
        os.makedirs(self.agenda, exist_ok=True)
        self.account = None
        self.password = None

    def run(self, *args, stdin="", timeout=120):
        done = subprocess.run([SYNC, *args], env=self.env, input=stdin.encode(), capture_output=True, timeout=timeout)
        # Every line is for the user: none of Qt's own warnings.
        assert b"QIODevice" not in done.stderr and b"QNetwork" not in done.stderr, done.stderr.decode()
        return done

    def add_account(self, server, calendar):
        done = self.run("add-account", "--url", server.url, "--user", server.user, "--calendar", calendar,
                        "--default", calendar, stdin=server.password + "\n")
        assert done.returncode == 4, (done.returncode, done.stderr.decode())  # no keyring here
        if server.url.startswith("http:"):
            assert "不加密的 http 地址" in done.stderr.decode(), done.stderr.decode()
        self.account = done.stdout.decode().strip()
        self.password = server.password
        return self.account

    def sync(self, expect=0):
        done = self.run("sync", "--password-stdin", stdin=f"{self.account}\t{self.password}\n")
        if expect is not None and done.returncode != expect:
            raise AssertionError(f"sync ended {done.returncode}: {done.stderr.decode()}")
        return done

    def start_sync(self):
        process = subprocess.Popen([SYNC, "sync", "--password-stdin"], env=self.env, stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        process.stdin.write(f"{self.account}\t{self.password}\n".encode())
        process.stdin.close()
        return process

    def write(self, uid, text):
        """Replaces the file whole, as the program's store does."""
        path = os.path.join(self.agenda, uid + ".ics")
        with open(path + ".new", "w", newline="") as f:
            f.write(text)
        os.replace(path + ".new", path)

    def remove(self, uid):
        os.remove(os.path.join(self.agenda, uid + ".ics"))

    def events(self):
        out = {}
        for name in os.listdir(self.agenda):
            if name.endswith(".ics"):
                with open(os.path.join(self.agenda, name), newline="") as f:
                    text = f.read()
                out[value(text, "UID")] = text
        return out


class SyncSuite:
    """The cases, run against each server by the classes below."""
    server_class = None

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix=cls.server_class.name + "-", dir=WORK)
        cls.server = cls.server_class(os.path.join(cls.work, "server"))
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        # A calendar of its own for each case: collections stay small, cases independent.
        self.calendar = self.home() + self._testMethodName.replace("_", "-") + "/"
        status, _, body = self.server.curl("MKCALENDAR", self.calendar)
        self.assertEqual(status, 201, body)
        self.devices = 0

    def home(self):
        return self.server.calendar.rsplit("/", 2)[0] + "/"

    def device(self, with_account=True):
        self.devices += 1
        d = Device(os.path.join(self.work, f"{self._testMethodName}-{self.devices}"))
        if with_account:
            d.add_account(self.server, self.calendar)
        return d

    # --- the server, as a second client sees it ------------------------------------------

    def server_items(self):
        """uid → (href, etag, text) of every event of the test's calendar."""
        body = ('<?xml version="1.0"?><C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">'
                '<D:prop><D:getetag/><C:calendar-data/></D:prop>'
                '<C:filter><C:comp-filter name="VCALENDAR"><C:comp-filter name="VEVENT"/></C:comp-filter></C:filter>'
                '</C:calendar-query>')
        status, _, answer = self.server.curl("REPORT", self.calendar, body, ["Depth: 1"])
        self.assertEqual(status, 207, answer)
        items = {}
        for response in ET.fromstring(answer).iter(DAV + "response"):
            data = response.find(f".//{CAL}calendar-data")
            if data is None or not data.text:
                continue
            uid = value(data.text, "UID")
            self.assertNotIn(uid, items, "a UID at two hrefs")
            items[uid] = (response.find(DAV + "href").text, response.find(f".//{DAV}getetag").text, data.text)
        return items

    def put(self, uid, text, etag=None, href=None):
        href = href or self.calendar + uid + ".ics"
        headers = [f"If-Match: {etag}"] if etag else ["If-None-Match: *"]
        status, _, body = self.server.curl("PUT", href, text, headers)
        return status

    def edit_on_server(self, uid, change):
        href, etag, text = self.server_items()[uid]
        status = self.put(uid, change(text.replace("\n", "\r\n").replace("\r\r", "\r")), etag, href)
        self.assertIn(status, (201, 204))
        return etag

    def found_on(self, day):
        """UIDs the server's own time-range query finds on the day (YYYYMMDD)."""
        nxt = time.strftime("%Y%m%d", time.gmtime(time.mktime(time.strptime(day, "%Y%m%d")) + 86400 + 3600))
        body = ('<?xml version="1.0"?><C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">'
                '<D:prop><D:getetag/><C:calendar-data/></D:prop><C:filter><C:comp-filter name="VCALENDAR">'
                f'<C:comp-filter name="VEVENT"><C:time-range start="{day}T000000Z" end="{nxt}T000000Z"/>'
                '</C:comp-filter></C:comp-filter></C:filter></C:calendar-query>')
        status, _, answer = self.server.curl("REPORT", self.calendar, body, ["Depth: 1"])
        self.assertEqual(status, 207, answer)
        return {value(d.text, "UID") for d in ET.fromstring(answer).iter(CAL + "calendar-data") if d.text}

    # --- the cases ------------------------------------------------------------------------

    def test_discovery(self):
        # A name and an Apple colour, as phones set them.
        status, _, body = self.server.curl(
            "PROPPATCH", self.calendar,
            '<?xml version="1.0"?><D:propertyupdate xmlns:D="DAV:" xmlns:A="http://apple.com/ns/ical/">'
            '<D:set><D:prop><D:displayname>家庭</D:displayname><A:calendar-color>#FF2968FF</A:calendar-color>'
            '</D:prop></D:set></D:propertyupdate>')
        self.assertEqual(status, 207, body)
        d = self.device(with_account=False)
        done = d.run("discover", "--url", self.server.url, "--user", self.server.user,
                     stdin=self.server.password + "\n")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        found = json.loads(done.stdout)
        self.assertTrue(found["insecure"])
        self.assertTrue(found["url"].startswith(self.server.url))
        self.assertTrue(found["home"])
        mine = [c for c in found["calendars"] if c["href"] == self.calendar]
        self.assertEqual(len(mine), 1, found)
        self.assertEqual((mine[0]["name"], mine[0]["colour"]), ("家庭", "#ff2968"))
        self.assertFalse(mine[0]["lunar"])  # neither server lists chinese in supported-rscale-set
        if self.server.needs_login:
            refused = d.run("discover", "--url", self.server.url, "--user", self.server.user, stdin="wrong\n")
            self.assertEqual(refused.returncode, 2)
            self.assertTrue(refused.stderr.decode().strip())
        # A login written into the address is not kept in what is printed.
        typed = self.server.url.replace("://", "://someone:typed-secret@")
        done = d.run("discover", "--url", typed, "--user", self.server.user, stdin=self.server.password + "\n")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertNotIn("typed-secret", done.stdout.decode())
        # A bare address is taken as https (this server speaks http only, so it fails).
        bare = d.run("discover", "--url", f"127.0.0.1:{self.server.port}", "--user", "x", stdin="y\n")
        self.assertEqual(bare.returncode, 1)
        self.assertIn("无法连接", bare.stderr.decode())
        unreachable = d.run("discover", "--url", "http://127.0.0.1:9/", "--user", "x", stdin="y\n")
        self.assertEqual(unreachable.returncode, 1)
        self.assertIn("无法连接", unreachable.stderr.decode())

    def test_both_directions(self):
        d = self.device()
        d.write("here", ics("here", "在这里建的"))
        self.assertIn("上传 1", d.sync().stdout.decode())
        self.assertEqual(value(self.server_items()["here"][2], "SUMMARY"), "在这里建的")
        self.assertEqual(self.put("there", ics("there", "curl 建的", "20270202")), 201)
        self.assertIn("下载 1", d.sync().stdout.decode())
        self.assertEqual(value(d.events()["there"], "SUMMARY"), "curl 建的")
        self.assertEqual(d.sync().stdout.decode().strip(), "同步完成：上传 0，下载 0，删除 0，冲突 0")
        self.assertEqual(set(self.server_items()), {"here", "there"})
        # A task in the same calendar and an event this side cannot read (a year past the
        # engine's) are left alone on the server, and the rest still syncs.
        todo = ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:task\r\n"
                "DTSTAMP:20261201T000000Z\r\nSUMMARY:待办\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
        self.assertEqual(self.put("task", todo), 201)
        self.assertEqual(self.put("far", ics("far", "很远", "30270303")), 201)
        self.assertEqual(self.put("fine", ics("fine", "照常", "20270304")), 201)
        done = d.sync()
        self.assertIn("下载 1", done.stdout.decode())
        self.assertIn("far.ics 无法读出", done.stderr.decode())
        self.assertNotIn("task", done.stderr.decode())
        self.assertEqual(sorted(d.events()), ["fine", "here", "there"])
        status, _, body = self.server.curl("GET", self.calendar + "task.ics")
        self.assertEqual(status, 200)
        self.assertIn("far", self.server_items())
        if self.server.needs_login:
            d.password = "wrong"
            refused = d.sync(expect=2)
            self.assertIn("拒绝", refused.stderr.decode())
            account = json.loads(d.run("accounts").stdout)[0]
            self.assertIn("拒绝", account["lastError"])
            self.assertTrue(account["lastSync"])  # the last sync that went through

    def test_lunar_rule_round_trip(self):
        rule = "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15;SKIP=OMIT"
        with open(ORACLE) as f:
            oracle = next(l.split()[1:] for l in f if l.split()[0] == rule)
        a = self.device()
        a.write("moon", ics("moon", "中秋", "20270915", ["RRULE:" + rule]))
        a.sync()
        text = unfolded(self.server_items()["moon"][2])
        self.assertNotRegex(text, r"(?m)^RRULE")
        self.assertIn("X-CHENGXING-LUNAR-RRULE:" + rule.replace(";", "\\;"), text)
        rdates = re.findall(r"RDATE;VALUE=DATE:(\d{8})", text)
        self.assertEqual([f"{d[:4]}-{d[4:6]}-{d[6:]}" for d in rdates if d <= "20491231"],
                         [d for d in oracle if "2028" <= d <= "2049-12-31"])
        self.assertEqual(rdates[-1][:4], "2100")
        if self.server.time_range_reads_rdate:
            self.assertIn("moon", self.found_on("20300912"))
            self.assertNotIn("moon", self.found_on("20300913"))
        else:
            self.assertIn("moon", self.found_on("20270915"))
            self.assertNotIn("moon", self.found_on("20300912"))
            print(f"\n{self.server.name}: its time-range query finds DTSTART's day, not RDATE's", file=sys.stderr)

        b = self.device()
        b.sync()
        back = unfolded(b.events()["moon"])
        self.assertIn("RRULE:" + rule, back)
        self.assertNotIn("RDATE", back)
        self.assertNotIn("X-CHENGXING-LUNAR", back)

        # Another client drops one date: the event keeps its dates and says so.
        self.edit_on_server("moon", lambda t: re.sub(r"RDATE;VALUE=DATE:20300912\r\n", "", unfolded(t)))
        a.sync()
        edited = unfolded(a.events()["moon"])
        self.assertIn("X-CHENGXING-LUNAR-EDITED:TRUE", edited)
        self.assertNotRegex(edited, r"(?m)^RRULE")
        self.assertNotIn("20300912", edited)
        self.assertIn("RDATE;VALUE=DATE:20311001", edited)

    def test_uploads_are_stamped_and_changes_counted(self):
        d = self.device()
        d.write("st", ics("st", "第一版"))  # DTSTAMP 2026-12-01, no SEQUENCE
        before = time.strftime("%Y%m%dT%H%M%SZ", time.gmtime(time.time() - 1))
        d.sync()
        for round_, expected in ((0, None), (1, "1"), (2, "2")):
            if round_:
                d.write("st", ics("st", f"第 {round_ + 1} 版"))
                d.sync()
            text = unfolded(self.server_items()["st"][2])
            self.assertGreaterEqual(value(text, "DTSTAMP"), before, round_)
            if expected:
                self.assertEqual(value(text, "SEQUENCE"), expected)
            else:
                self.assertIn(value(text, "SEQUENCE"), (None, "0"))

    def test_edits_on_both_sides_merge(self):
        d = self.device()
        d.write("m", ics("m", "原标题"))
        d.sync()
        d.write("m", ics("m", "本地改的标题"))
        stale = self.edit_on_server("m", lambda t: t.replace("END:VEVENT", "DESCRIPTION:curl 加的备注\r\nEND:VEVENT"))
        # The server refuses a write from the stale copy.
        self.assertEqual(self.put("m", ics("m", "过时"), stale, self.server_items()["m"][0]), 412)
        out = d.sync().stdout.decode()
        self.assertIn("冲突 0", out)
        for text in (d.events()["m"], self.server_items()["m"][2]):
            self.assertEqual(value(text, "SUMMARY"), "本地改的标题")
            self.assertEqual(value(text, "DESCRIPTION"), "curl 加的备注")
        self.assertEqual(len(d.events()), 1)

    def test_upload_refused_as_stale_is_merged(self):
        if not self.server.has_sync_collection:
            self.skipTest("the case is set up through a sync token")
        d = self.device()
        d.write("s", ics("s", "原标题"))
        d.sync()
        d.write("s", ics("s", "本地改的标题"))
        self.edit_on_server("s", lambda t: t.replace("END:VEVENT", "DESCRIPTION:curl 加的备注\r\nEND:VEVENT"))
        # As if the change came just after this side's listing: the token already past it,
        # the ETag kept for the upload stale.
        status, _, answer = self.server.curl(
            "REPORT", self.calendar, '<?xml version="1.0"?><D:sync-collection xmlns:D="DAV:"><D:sync-token/>'
            '<D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>', ["Depth: 0"])
        self.assertEqual(status, 207, answer)
        state_file = os.path.join(d.sync_folder, d.account, "state.json")
        with open(state_file) as f:
            state = json.load(f)
        state["calendars"][self.calendar]["syncToken"] = ET.fromstring(answer).find(DAV + "sync-token").text
        with open(state_file, "w") as f:
            json.dump(state, f)
        d.sync()
        for text in (d.events()["s"], self.server_items()["s"][2]):
            self.assertEqual(value(text, "SUMMARY"), "本地改的标题")
            self.assertEqual(value(text, "DESCRIPTION"), "curl 加的备注")

    def test_same_property_on_both_sides_keeps_a_conflict_copy(self):
        d = self.device()
        d.write("c", ics("c", "原标题"))
        d.sync()
        d.write("c", ics("c", "本地的标题"))
        self.edit_on_server("c", lambda t: t.replace("SUMMARY:原标题", "SUMMARY:远端的标题"))
        self.assertIn("冲突 1", d.sync().stdout.decode())
        local = d.events()
        self.assertEqual(value(local["c"], "SUMMARY"), "远端的标题")
        copies = [t for u, t in local.items() if u != "c"]
        self.assertEqual(len(copies), 1)
        self.assertEqual(value(copies[0], "SUMMARY"), "本地的标题（冲突副本）")
        self.assertEqual(value(copies[0], "X-CHENGXING-CONFLICT-OF"), "c")
        d.sync()
        self.assertEqual(len(d.events()), 2)
        self.assertEqual(set(self.server_items()), set(d.events()))

    def test_unknown_sync_token_means_a_full_sync(self):
        if not self.server.has_sync_collection:
            self.skipTest("no sync tokens here")
        d = self.device()
        for uid in ("t1", "t2"):
            d.write(uid, ics(uid, "标题 " + uid))
        d.sync()
        self.edit_on_server("t1", lambda t: t.replace("SUMMARY:标题 t1", "SUMMARY:远端改过"))
        state_file = os.path.join(d.sync_folder, d.account, "state.json")
        with open(state_file) as f:
            state = json.load(f)
        for calendar in state["calendars"].values():
            self.assertTrue(calendar["syncToken"])
            calendar["syncToken"] = calendar["syncToken"] + "-unknown"
        with open(state_file, "w") as f:
            json.dump(state, f)
        d.sync()
        self.assertEqual(value(d.events()["t1"], "SUMMARY"), "远端改过")
        self.assertEqual(sorted(d.events()), ["t1", "t2"])
        self.assertEqual(sorted(self.server_items()), ["t1", "t2"])

    def test_deletes(self):
        d = self.device()
        for uid in ("gone-there", "gone-here", "edited-there", "edited-here"):
            d.write(uid, ics(uid, "原 " + uid))
        d.sync()
        items = self.server_items()
        self.server.curl("DELETE", items["gone-there"][0], headers=[f"If-Match: {items['gone-there'][1]}"])
        d.remove("gone-here")
        # A change on the server beats a delete here; an edit here outlives a delete there.
        d.remove("edited-there")
        self.edit_on_server("edited-there", lambda t: t.replace("SUMMARY:原 edited-there", "SUMMARY:远端改过"))
        d.write("edited-here", ics("edited-here", "本地改过"))
        self.server.curl("DELETE", items["edited-here"][0], headers=[f"If-Match: {items['edited-here'][1]}"])
        d.sync()
        local, remote = d.events(), self.server_items()
        self.assertEqual(sorted(local), ["edited-here", "edited-there"])
        self.assertEqual(sorted(remote), ["edited-here", "edited-there"])
        self.assertEqual(value(local["edited-there"], "SUMMARY"), "远端改过")
        self.assertEqual(value(remote["edited-here"][2], "SUMMARY"), "本地改过")

    def new_calendar(self, name):
        href = self.home() + name + "-" + self._testMethodName.replace("_", "-") + "/"
        status, _, body = self.server.curl("MKCALENDAR", href)
        self.assertEqual(status, 201, body)
        return href

    def synced_device(self, uids):
        d = self.device()
        for uid in uids:
            d.write(uid, ics(uid, "日程 " + uid))
        self.assertIn(f"上传 {len(uids)}", d.sync().stdout.decode())
        return d

    def test_calendar_deleted_on_the_server_deletes_nothing_here(self):
        d = self.synced_device(["a", "b", "c"])
        status, _, body = self.server.curl("DELETE", self.calendar)
        self.assertIn(status, (200, 204), body)
        for _ in range(2):  # and again: the error stays an error
            done = d.sync(expect=1)
            self.assertIn("服务器上已没有日历", done.stderr.decode())
            self.assertIn(self.calendar, done.stderr.decode())
            self.assertEqual(sorted(d.events()), ["a", "b", "c"])

    def test_calendar_recreated_empty_deletes_nothing_until_allowed(self):
        d = self.synced_device(["a", "b", "c"])
        self.assertIn(self.server.curl("DELETE", self.calendar)[0], (200, 204))
        self.assertEqual(self.server.curl("MKCALENDAR", self.calendar)[0], 201)
        done = d.sync(expect=5)
        self.assertIn(f"（{self.calendar}）已空，本机有它的 3 个日程", done.stderr.decode())
        self.assertIn("--allow-emptied", done.stderr.decode())
        self.assertEqual(sorted(d.events()), ["a", "b", "c"])
        self.assertEqual(self.server_items(), {})
        # The main program hands the flag on (here without a keyring: no password to sync with).
        forwarded = subprocess.run([PROGRAM, "--sync", "--allow-emptied"], env=d.env, capture_output=True, timeout=60)
        self.assertEqual(forwarded.returncode, 4, forwarded.stderr.decode())
        allowed = d.run("sync", "--password-stdin", "--allow-emptied", stdin=f"{d.account}\t{d.password}\n")
        self.assertEqual(allowed.returncode, 0, allowed.stderr.decode())
        self.assertIn("删除 3", allowed.stdout.decode())
        self.assertEqual(d.events(), {})

    def test_most_of_a_calendar_deleted_at_once_is_refused(self):
        # (where the events go, how many were synced, how many go, refused)
        cases = [("server", 2, 1, False), ("server", 3, 2, False), ("server", 6, 3, False),
                 ("server", 4, 3, True), ("here", 2, 1, False), ("here", 4, 3, True)]
        for side, synced, deleted, refused in cases:
            with self.subTest(side=side, synced=synced, deleted=deleted):
                self.calendar = self.new_calendar(f"{side}-{synced}-{deleted}")
                uids = [f"{side}{i}" for i in range(synced)]
                d = self.synced_device(uids)
                items = self.server_items()
                for uid in uids[:deleted]:
                    if side == "server":
                        self.server.curl("DELETE", items[uid][0], headers=[f"If-Match: {items[uid][1]}"])
                    else:
                        d.remove(uid)
                done = d.sync(expect=5 if refused else 0)
                left_here, left_there = sorted(d.events()), sorted(self.server_items())
                if refused:
                    self.assertIn(self.calendar, done.stderr.decode())
                    self.assertIn(f"{synced} 个日程中的 {deleted} 个", done.stderr.decode())
                    self.assertEqual((side == "server" and left_here or left_there), uids)
                else:
                    self.assertIn(f"删除 {deleted}", done.stdout.decode())
                    self.assertEqual(left_here, uids[deleted:])
                    self.assertEqual(left_there, uids[deleted:])

    def test_what_cannot_be_read_here_is_not_deleted_there(self):
        d = self.synced_device(["a", "b"])
        with open(os.path.join(d.agenda, "a.ics"), "w") as f:
            f.write("not a calendar")
        done = d.sync()
        self.assertIn("a.ics 无法读出，未同步", done.stderr.decode())
        self.assertEqual(sorted(self.server_items()), ["a", "b"])
        with open(os.path.join(d.agenda, "a.ics")) as f:
            self.assertEqual(f.read(), "not a calendar")
        # A folder that is not one (a file in its place) holds nothing to go by.
        os.rename(d.agenda, d.agenda + ".aside")
        with open(d.agenda, "w") as f:
            f.write("")
        done = d.sync(expect=1)
        self.assertIn("无法读出本机的日程文件夹", done.stderr.decode())
        self.assertEqual(sorted(self.server_items()), ["a", "b"])

    def test_offline_edits_are_pushed_later(self):
        d = self.device()
        d.write("before", ics("before", "离线前"))
        d.sync()
        self.server.stop()
        try:
            d.write("before", ics("before", "离线时改的"))
            d.write("offline", ics("offline", "离线时建的"))
            failed = d.sync(expect=None)
            self.assertEqual(failed.returncode, 1)
            self.assertIn("无法连接", failed.stderr.decode())
        finally:
            self.server.start()
        self.assertIn("上传 2", d.sync().stdout.decode())
        remote = self.server_items()
        self.assertEqual(value(remote["before"][2], "SUMMARY"), "离线时改的")
        self.assertEqual(value(remote["offline"][2], "SUMMARY"), "离线时建的")

    def test_kill_during_sync_loses_and_duplicates_nothing(self):
        d = self.device()
        uids = [f"k{i}" for i in range(12)]
        expected = {}  # uid → the summary last given it, here or on the server

        def write(uid, summary):
            d.write(uid, ics(uid, summary))
            expected[uid] = summary
        for uid in uids:
            write(uid, "第 0 版")
        rng = random.Random(20261224)
        interrupted = 0
        for round_ in range(1, 21):
            write(rng.choice(uids), f"第 {round_} 版")
            write(f"n{round_}", "新建")
            self.put(f"s{round_}", ics(f"s{round_}", "服务器上新建"))
            expected[f"s{round_}"] = "服务器上新建"
            process = d.start_sync()
            time.sleep(rng.uniform(0.0, 0.05))
            write(rng.choice(uids), f"第 {round_} 版，同步时改的")  # an edit while the sync runs
            time.sleep(rng.uniform(0.0, 0.05))
            if round_ % 3 == 0:
                self.assertEqual(process.wait(60), 0)  # every third run ends by itself
                continue
            process.send_signal(signal.SIGKILL)
            if process.wait() == -signal.SIGKILL:
                interrupted += 1
        print(f"\n{self.server.name}: {interrupted} of 14 syncs killed before their end", file=sys.stderr)
        self.assertGreaterEqual(interrupted, 5)  # else the kills missed the syncs
        d.sync()
        d.sync()
        local, remote = d.events(), self.server_items()
        self.assertEqual(sorted(local), sorted(expected))
        self.assertEqual(sorted(remote), sorted(expected))
        for uid, summary in expected.items():
            self.assertEqual(value(local[uid], "SUMMARY"), summary, uid)
            self.assertEqual(value(remote[uid][2], "SUMMARY"), summary, uid)

    def test_the_same_calendar_is_not_added_twice(self):
        d = self.device()
        again = d.run("add-account", "--url", self.server.url, "--user", self.server.user, "--calendar",
                      self.calendar, stdin=self.server.password + "\n")
        self.assertEqual(again.returncode, 1, again.stderr.decode())
        self.assertIn(f"已有这个账户（{self.server.user}@127.0.0.1:{self.server.port}，编号 {d.account}）",
                      again.stderr.decode())
        self.assertEqual(len(json.loads(d.run("accounts").stdout)), 1)

    def test_two_accounts_keep_to_their_own_events(self):
        d = self.device()
        other = self.home() + "second-" + self._testMethodName.replace("_", "-") + "/"
        self.assertEqual(self.server.curl("MKCALENDAR", other)[0], 201)
        first = d.account
        second = d.add_account(self.server, other)
        self.assertEqual(self.put("elsewhere", ics("elsewhere", "第二个账户的"), href=other + "elsewhere.ics"), 201)
        d.write("mine", ics("mine", "新建"))
        passwords = f"{first}\t{self.server.password}\n{second}\t{self.server.password}\n"
        for _ in range(2):
            done = d.run("sync", "--password-stdin", stdin=passwords)
            self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(sorted(d.events()), ["elsewhere", "mine"])
        self.assertEqual(sorted(self.server_items()), ["mine"])  # the first account's calendar
        status, _, answer = self.server.curl("PROPFIND", other, '<?xml version="1.0"?><D:propfind xmlns:D="DAV:">'
                                             '<D:prop><D:getetag/></D:prop></D:propfind>', ["Depth: 1"])
        self.assertEqual(sorted(h.text.rsplit("/", 1)[1] for h in ET.fromstring(answer).iter(DAV + "href")
                                if h.text.endswith(".ics")), ["elsewhere.ics"])

    def test_hundred_events(self):
        d = self.device()
        for i in range(100):
            d.write(f"h{i}", ics(f"h{i}", f"日程 {i}", f"2027{1 + i % 12:02d}{1 + i % 28:02d}"))
        started = time.monotonic()
        self.assertIn("上传 100", d.sync().stdout.decode())
        up = time.monotonic() - started
        other = self.device()
        started = time.monotonic()
        self.assertIn("下载 100", other.sync().stdout.decode())
        down = time.monotonic() - started
        started = time.monotonic()
        self.assertIn("上传 0，下载 0", d.sync().stdout.decode())
        idle = time.monotonic() - started
        print(f"\n{self.server.name}: sync of 100 new events {up:.2f} s up, {down:.2f} s down;"
              f" nothing new {idle:.2f} s", file=sys.stderr)


KEYRING_STEPS = r"""
printf '%s' 'unlock-the-test-keyring' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
"$PROGRAM" --add-account "$URL" --user "$USER_NAME" <"$PASSWORD_FILE" >add.out 2>add.err; echo $? >add.rc
"$PROGRAM" --sync >sync.out 2>sync.err; echo $? >sync.rc
"$SYNC" accounts >accounts.out 2>accounts.err
secret-tool lookup server "$LABEL" user "$(cat add.out)" >lookup.out 2>lookup.err
# An entry as earlier versions filed it, under the unlabelled name, is found and relabelled.
secret-tool clear server "$LABEL" user "$(cat add.out)"
printf '%s' "$(cat "$PASSWORD_FILE")" |
  secret-tool store --label="澄星万年历 CalDAV" server "澄星万年历 CalDAV" user "$(cat add.out)" type plaintext
"$PROGRAM" --sync >old-sync.out 2>old-sync.err; echo $? >old-sync.rc
secret-tool lookup server "$LABEL" user "$(cat add.out)" >relabelled.out 2>&1 || true
secret-tool lookup server "澄星万年历 CalDAV" user "$(cat add.out)" >unlabelled.out 2>&1 || true
"$SYNC" remove-account "$(cat add.out)" >remove.out 2>remove.err; echo $? >remove.rc
secret-tool lookup server "$LABEL" user "$(cat add.out)" >lookup-after.out 2>&1 || true
"""


@unittest.skipUnless(available(Radicale) and shutil.which("gnome-keyring-daemon") and shutil.which("dbus-run-session")
                     and shutil.which("secret-tool"), "radicale, gnome-keyring, dbus and secret-tool are needed")
class Keyring(unittest.TestCase):
    """The main program's --add-account and --sync, with and without a keyring."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="keyring-", dir=WORK)
        cls.server = Radicale(os.path.join(cls.work, "server"))
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_password_in_the_keyring_only(self):
        d = Device(os.path.join(self.work, "desktop"))
        d.write("k", ics("k", "钥匙"))
        password_file = os.path.join(self.work, "password")  # outside the searched folders
        with open(password_file, "w") as f:
            f.write(self.server.password + "\n")
        steps = os.path.join(self.work, "steps")
        os.makedirs(steps)
        env = dict(d.env, PROGRAM=PROGRAM, SYNC=SYNC, URL=self.server.url, USER_NAME=self.server.user,
                   PASSWORD_FILE=password_file, LABEL=f"澄星万年历 CalDAV（{self.server.user}@127.0.0.1:{self.server.port}）")
        del env["DBUS_SESSION_BUS_ADDRESS"]
        subprocess.run(["dbus-run-session", "--", "sh", "-c", KEYRING_STEPS], cwd=steps, env=env, timeout=120,
                       check=True)

        def read(name):
            with open(os.path.join(steps, name)) as f:
                return f.read().strip()
        self.assertEqual(read("add.rc"), "0", read("add.err"))
        self.assertEqual(read("sync.rc"), "0", read("sync.err"))
        self.assertIn("上传 1", read("sync.out"))
        self.assertFalse(json.loads(read("accounts.out"))[0]["needsPassword"])
        self.assertEqual(read("lookup.out"), self.server.password)
        self.assertEqual(read("old-sync.rc"), "0", read("old-sync.err"))
        self.assertEqual(read("relabelled.out"), self.server.password)
        self.assertEqual(read("unlabelled.out"), "")
        self.assertEqual(read("remove.rc"), "0", read("remove.err"))
        self.assertNotIn(self.server.password, read("lookup-after.out"))
        self.assertIn("k", {value(t, "UID") for _, _, t in self.server_items(d)})
        # The whole home: config, data, sync folder and the keyring's own (encrypted) files.
        found = subprocess.run(["grep", "-r", "-l", "-F", self.server.password, d.root],
                               capture_output=True, timeout=60)
        self.assertEqual(found.returncode, 1, found.stdout.decode())

    def test_without_a_keyring(self):
        d = Device(os.path.join(self.work, "no-keyring"))
        added = subprocess.run([PROGRAM, "--add-account", self.server.url, "--user", self.server.user],
                               input=(self.server.password + "\n").encode(), env=d.env, capture_output=True,
                               timeout=60)
        self.assertEqual(added.returncode, 4, added.stderr.decode())
        self.assertIn("密钥环", added.stderr.decode())
        self.assertIn("不加密的 http 地址", added.stderr.decode())
        accounts = json.loads(d.run("accounts").stdout)
        self.assertEqual([a["id"] for a in accounts], [added.stdout.decode().strip()])
        self.assertTrue(accounts[0]["needsPassword"])
        synced = subprocess.run([PROGRAM, "--sync"], env=d.env, capture_output=True, timeout=60)
        self.assertEqual(synced.returncode, 4)
        self.assertIn("没有密码", synced.stderr.decode())
        found = subprocess.run(["grep", "-r", "-l", "-F", self.server.password, d.root], capture_output=True)
        self.assertEqual(found.returncode, 1, found.stdout.decode())

    def test_password_asked_on_a_terminal_without_echo(self):
        import pty
        import select
        import termios
        d = Device(os.path.join(self.work, "terminal"))
        master, slave = pty.openpty()
        process = subprocess.Popen([PROGRAM, "--add-account", self.server.url, "--user", self.server.user],
                                   stdin=slave, stdout=slave, stderr=slave, env=d.env, close_fds=True)
        os.close(slave)
        seen, answered = b"", False
        # Generous: a loaded machine (the sanitizer build beside the whole suite) is slow to
        # start, discover and answer; a hang still ends here, with what it said.
        deadline = time.monotonic() + 180
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(master, 4096)
                except OSError:
                    break  # the terminal's other end closed
                if not chunk:
                    break
                seen += chunk
            # Typed once the prompt is there and the echo is off: what is typed before echo
            # goes off may be flushed with it, and would be shown.
            if not answered and "密码：".encode() in seen and not termios.tcgetattr(master)[3] & termios.ECHO:
                os.write(master, (self.server.password + "\n").encode())
                answered = True
            if process.poll() is not None and not ready:
                break
        try:
            process.wait(max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        os.close(master)
        text = seen.decode("utf-8", "replace")
        self.assertTrue(answered, text)
        self.assertEqual(process.returncode, 4, text)  # stored, but no keyring for the password
        self.assertNotIn(self.server.password, text)
        self.assertEqual(len(json.loads(d.run("accounts").stdout)), 1)

    def server_items(self, d):
        status, _, answer = self.server.curl(
            "REPORT", "/alice/cal/",
            '<?xml version="1.0"?><C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">'
            '<D:prop><C:calendar-data/></D:prop><C:filter><C:comp-filter name="VCALENDAR"/></C:filter>'
            '</C:calendar-query>', ["Depth: 1"])
        self.assertEqual(status, 207)
        return [(None, None, e.text) for e in ET.fromstring(answer).iter(CAL + "calendar-data") if e.text]


class RadicaleChinesePassword(Radicale):
    password = "日历密码2027"


@unittest.skipUnless(available(Radicale), "radicale and curl are needed")
class ChinesePassword(unittest.TestCase):
    """A password beyond Latin-1 logs in (Basic credentials in UTF-8), a wrong one does not."""

    def test_chinese_password_logs_in(self):
        work = tempfile.mkdtemp(prefix="password-", dir=WORK)
        server = RadicaleChinesePassword(os.path.join(work, "server"))
        server.start()
        try:
            d = Device(os.path.join(work, "device"))
            d.add_account(server, server.calendar)
            d.write("p", ics("p", "中文密码"))
            self.assertIn("上传 1", d.sync().stdout.decode())
            status, _, body = server.curl("GET", server.calendar + "p.ics")
            self.assertEqual(status, 200)
            self.assertIn("SUMMARY:中文密码", body)
            for wrong in ("日历密码2026", "????2027"):
                d.password = wrong
                refused = d.sync(expect=2)
                self.assertIn("拒绝", refused.stderr.decode())
        finally:
            server.stop()
            shutil.rmtree(work, ignore_errors=True)


class DigestLogin(unittest.TestCase):
    """Qt answers Digest itself, hashing the password as Latin-1 where servers hash UTF-8: an
    ASCII password logs in, any other cannot, and the message says why."""

    def test_digest_logins(self):
        from servers import listening_port
        for password, logs_in in (("s3cret-password", True), ("s3cret-pässword", False), ("日历密码2027", False)):
            with self.subTest(password=password):
                server = subprocess.Popen(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                            "digest_server.py"), "alice", password])
                try:
                    port = listening_port(server.pid)
                    d = Device(tempfile.mkdtemp(prefix="digest-", dir=WORK))
                    done = d.run("discover", "--url", f"http://127.0.0.1:{port}/", "--user", "alice",
                                 stdin=password + "\n")
                    if logs_in:  # past the login: this server has no calendars
                        self.assertEqual(done.returncode, 1, done.stderr.decode())
                        self.assertIn("HTTP 403", done.stderr.decode())
                    else:
                        self.assertEqual(done.returncode, 2, done.stderr.decode())
                        self.assertIn("只能用 ASCII 字符", done.stderr.decode())
                finally:
                    server.terminate()
                    server.wait(10)


def measured(args, env, stdin):
    """(exit status, stdout, stderr, peak resident memory in MB, seconds) of one run."""
    import threading
    started = time.monotonic()
    process = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    streams = {}

    def drain(name, stream):
        with stream:
            streams[name] = stream.read()
    readers = [threading.Thread(target=drain, args=(n, s)) for n, s in (("out", process.stdout), ("err", process.stderr))]
    for reader in readers:
        reader.start()
    process.stdin.write(stdin.encode())
    process.stdin.close()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    for reader in readers:
        reader.join()
    # Cut-off answers too: none of Qt's own warnings ("QIODevice::read: device not open").
    assert b"QIODevice" not in streams["err"] and b"QNetwork" not in streams["err"], streams["err"].decode()
    return (process.returncode, streams["out"].decode(), streams["err"].decode(), usage.ru_maxrss / 1024,
            time.monotonic() - started)


@unittest.skipUnless(available(Radicale), "radicale and curl are needed")
class BadAnswers(unittest.TestCase):
    """Answers too large, slow, or stalled: the size is capped, the wait is for idle time."""

    def sync_through(self, mode, options, sync_options=(), on_server=(), here=()):
        work = tempfile.mkdtemp(prefix=mode + "-", dir=WORK)
        server = RadicaleWithBadAnswers(os.path.join(work, "server"), mode, *options)
        server.start()
        try:
            for uid in on_server:
                status, _, _ = server.inner.curl("PUT", server.calendar + uid + ".ics", ics(uid, "服务器上的"),
                                                 ["If-None-Match: *"])
                self.assertEqual(status, 201)
            d = Device(os.path.join(work, "device"))
            d.add_account(server, server.calendar)
            for uid in here:
                d.write(uid, ics(uid, "本机的 " + uid))
            return (*measured([SYNC, "sync", "--password-stdin", *sync_options], d.env,
                              f"{d.account}\t{d.password}\n"), d)
        finally:
            server.stop()
            shutil.rmtree(work, ignore_errors=True)

    def test_an_endless_answer_is_refused_in_little_memory(self):
        status, out, err, peak, _, _ = self.sync_through("flood", ["--megabytes", "200"])
        print(f"\nan answer of 200 MB refused at 64 MB: peak {peak:.0f} MB", file=sys.stderr)
        self.assertEqual(status, 1, err)
        self.assertIn("服务器的回答超过 64 MB，已停止接收", err)
        if not SANITIZED:
            self.assertLess(peak, 300)
        status, out, err, peak, _, _ = self.sync_through("flood", ["--megabytes", "40"], ["--max-answer-mb", "16"])
        self.assertEqual(status, 1, err)
        self.assertIn("超过 16 MB", err)

    def test_a_large_answer_costs_less_than_three_times_itself(self):
        if SANITIZED:
            self.skipTest("memory is AddressSanitizer's here")
        size = 60
        status, out, err, peak, _, _ = self.sync_through("big", ["--megabytes", str(size)], ["--max-answer-mb", "100"])
        self.assertEqual(status, 0, err)
        print(f"\nan answer of {size} MB read: peak {peak:.0f} MB", file=sys.stderr)
        self.assertLess(peak, 3 * size)

    def test_an_event_too_large_is_left_and_the_others_come(self):
        work = tempfile.mkdtemp(prefix="large-", dir=WORK)
        server = Radicale(os.path.join(work, "server"))
        server.start()
        try:
            notes = "大" * 600_000  # 1.8 MB in UTF-8, past a limit of 1 MB
            for uid, lines in (("small", []), ("large", [f"DESCRIPTION:{notes}"]), ("also-small", [])):
                status, _, _ = server.curl("PUT", server.calendar + uid + ".ics", ics(uid, uid, lines=lines),
                                           ["If-None-Match: *"])
                self.assertEqual(status, 201)
            d = Device(os.path.join(work, "device"))
            d.add_account(server, server.calendar)
            done = d.run("sync", "--password-stdin", "--max-answer-mb", "1", stdin=f"{d.account}\t{d.password}\n")
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            self.assertIn("下载 2", done.stdout.decode())
            self.assertIn(f"{server.calendar}large.ics 超过 1 MB，未同步", done.stderr.decode())
            self.assertEqual(sorted(d.events()), ["also-small", "small"])
        finally:
            server.stop()
            shutil.rmtree(work, ignore_errors=True)

    def test_a_new_event_refused_is_not_success(self):
        status, out, err, _, _, _ = self.sync_through("refuse-new", [], here=["n"])
        self.assertEqual(status, 1, out)
        self.assertIn("服务器拒绝了日程“本机的 n”的上传（HTTP 412）", err)

    def test_a_slow_answer_is_waited_for_and_a_stalled_one_is_not(self):
        status, out, err, _, took, _ = self.sync_through("trickle", ["--pieces", "5", "--pause", "0.8"],
                                                         ["--idle-timeout", "2"], on_server=["slow"])
        self.assertEqual(status, 0, err)
        self.assertIn("下载 1", out)
        self.assertGreater(took, 2 * 2)  # longer than the idle time, twice over
        status, out, err, _, _, _ = self.sync_through("stall", ["--pause", "5"], ["--idle-timeout", "2"])
        self.assertEqual(status, 1, err)
        self.assertIn("服务器 2 秒没有传来数据", err)


@unittest.skipUnless(available(Radicale) and shutil.which("openssl"), "radicale and openssl are needed")
class Certificate(unittest.TestCase):
    """HTTPS with a certificate the system does not trust: refused, and the reason said."""

    def test_self_signed_certificate_is_refused(self):
        work = tempfile.mkdtemp(prefix="tls-", dir=WORK)
        cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                       check=True, capture_output=True, timeout=60)
        server = Radicale(os.path.join(work, "server"), certificate=(cert, key))
        server.scheme = "https"
        server.process = subprocess.Popen(server.command(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            from servers import listening_port
            server.port = listening_port(server.process.pid)
            d = Device(os.path.join(work, "device"))
            done = d.run("discover", "--url", server.url, "--user", server.user, stdin=server.password + "\n")
            self.assertEqual(done.returncode, 3, done.stderr.decode())
            self.assertIn("自签名", done.stderr.decode())
            print("\n" + done.stderr.decode().strip(), file=sys.stderr)
            added = d.run("add-account", "--url", server.url, "--user", server.user, stdin=server.password + "\n")
            self.assertEqual(added.returncode, 3)
            self.assertFalse(os.path.exists(os.path.join(d.sync_folder, "accounts.json")))
        finally:
            server.stop()
            shutil.rmtree(work, ignore_errors=True)


@unittest.skipUnless(available(Radicale), "radicale and curl are needed")
class RadicaleSync(SyncSuite, unittest.TestCase):
    server_class = Radicale


@unittest.skipUnless(available(RadicaleWithoutSyncCollection), "radicale and curl are needed")
class RadicaleWithoutSyncCollectionSync(SyncSuite, unittest.TestCase):
    server_class = RadicaleWithoutSyncCollection


@unittest.skipUnless(available(Xandikos), "xandikos and curl are needed")
class XandikosSync(SyncSuite, unittest.TestCase):
    server_class = Xandikos


def main():
    global SYNC, PROGRAM, WORK, ORACLE, SANITIZED
    parser = argparse.ArgumentParser()
    parser.add_argument("--sync", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--oracle", required=True)
    parser.add_argument("--sanitized", action="store_true")
    args, rest = parser.parse_known_args()
    SYNC, PROGRAM, WORK, ORACLE = (os.path.abspath(p) for p in (args.sync, args.program, args.work, args.oracle))
    SANITIZED = args.sanitized
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
