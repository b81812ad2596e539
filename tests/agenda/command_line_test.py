#!/usr/bin/env python3
"""Calendar --import / --export on the command line, without a display: a broken file
imports its good events and names the lines of the others; an export holds every event
and imports again without doubling any; what an import reports it exports again; an
agenda folder that cannot be read leaves the old export as it was.
Usage: command_line_test.py CALENDAR DATA_DIR"""
import os
import re
import subprocess
import sys
import tempfile

calendar, data = sys.argv[1], sys.argv[2]


def run(home, *args, as_nobody=False):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_DATA_HOME": home + "/data",
           "XDG_CONFIG_HOME": home + "/config", "LC_ALL": "C.UTF-8", "TZ": "Asia/Shanghai"}
    for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    def become_nobody():
        os.setgid(65534)
        os.setuid(65534)
    return subprocess.run([calendar, *args], env=env, capture_output=True, text=True, timeout=60,
                          preexec_fn=become_nobody if as_nobody else None)


def stored(home):
    folder = home + "/data/Calendar/Calendar/agenda"
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def check(condition, what, result=None):
    if not condition:
        detail = f"\nstdout: {result.stdout}\nstderr: {result.stderr}" if result else ""
        sys.exit(f"FAIL: {what}{detail}")


with tempfile.TemporaryDirectory() as home:
    broken = os.path.join(data, "malformed.ics")
    r = run(home, "--import", broken)
    check(r.returncode == 1, "a file with broken events exits with 1", r)
    for line in (12, 17, 23, 25):
        check(f"{broken}:{line}: " in r.stderr, f"line {line} named", r)
    check(stored(home) == ["good-1.ics", "good-2.ics"], f"the good events stored: {stored(home)}", r)

    for peer in ("google.ics", "apple.ics", "thunderbird.ics"):
        r = run(home, "--import", os.path.join(data, peer))
        check(r.returncode == 0 and r.stderr == "", f"{peer} imports cleanly", r)
    count = len(stored(home))
    check(count == 8, f"eight events stored, not {count}")

    exported = os.path.join(home, "all.ics")
    r = run(home, "--export", exported)
    check(r.returncode == 0, "export succeeds", r)
    text = open(exported, encoding="utf-8").read()
    unfolded = re.sub(r"\r?\n[ \t]", "", text)
    check(text.count("BEGIN:VEVENT") == 9, "every event and the moved occurrence exported")
    # Lunar rules go out as their dates, the rule beside them (as read, TEXT-escaped).
    check("X-CHENGXING-LUNAR-RRULE:RSCALE=CHINESE\\;FREQ=YEARLY\\;BYMONTH=8\\;BYMONTHDAY=13" in unfolded,
          "the lunar rule as read")

    r = run(home, "--import", exported)
    check(r.returncode == 0 and len(stored(home)) == count, "an export imports again without doubling", r)

    r = run(home, "--import", os.path.join(home, "missing.ics"))
    check(r.returncode == 2 and "missing.ics" in r.stderr, "a missing file is named", r)
    r = run(home, "--export")
    check(r.returncode == 2, "a command without its file is refused", r)

def event(uid, lines):
    return (f"BEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240301\r\n"
            + "".join(line + "\r\n" for line in lines) + "END:VEVENT\r\n")


with tempfile.TemporaryDirectory() as home:
    # What an import reports saved, the export gives back.
    hostile = os.path.join(home, "hostile.ics")
    with open(hostile, "w", encoding="utf-8", newline="") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
                + event("p", ["SUMMARY:\\p"]) + event("path", ["SUMMARY:C:\\path\\to\\file"])
                + event("alarm", ["SUMMARY:a", "BEGIN:VALARM", "END:", "TRIGGER:-PT5M", "END:VALARM"])
                + event("big", ["SUMMARY:big", "DESCRIPTION:" + "x" * (3900 * 1024)])
                + "END:VCALENDAR\r\n")
    r = run(home, "--import", hostile)
    imported = re.search(r"已导入 (\d+) 个日程", r.stdout)
    check(r.returncode == 1 and imported and imported.group(1) == "2", "two of four imported", r)
    exported = os.path.join(home, "back.ics")
    r = run(home, "--export", exported)
    check(r.returncode == 0, "export after a hostile import", r)
    text = open(exported, encoding="utf-8", newline="").read()
    check(text.count("BEGIN:VEVENT") == 2, f"two events exported: {text}")
    check("SUMMARY:\\\\p\r\n" in text and "SUMMARY:C:\\\\path\\\\to\\\\file\r\n" in text,
          f"backslashes kept as text: {text}")

    # An empty file is told once, on stderr.
    empty = os.path.join(home, "empty.ics")
    open(empty, "w").close()
    r = run(home, "--import", empty)
    check(r.returncode == 1 and r.stdout == "" and r.stderr == f"{empty} 是空文件，没有日程\n",
          "an empty file is one message", r)

    # The agenda folder cannot be read: the export fails and the old backup stays. In a
    # file's place for anyone; as root, a folder of root's seen by nobody; else mode 000.
    folder = home + "/data/Calendar/Calendar/agenda"
    backup = os.path.join(home, "backup", "all.ics")
    os.makedirs(os.path.dirname(backup))
    with open(backup, "w") as f:
        f.write("the old backup")
    os.rename(folder, folder + ".moved")
    open(folder, "w").close()
    r = run(home, "--export", backup)
    check(r.returncode == 2 and "不是文件夹" in r.stderr and r.stdout == "", "a file in the folder's place", r)
    check(open(backup).read() == "the old backup", "the old backup untouched")
    os.remove(folder)
    os.rename(folder + ".moved", folder)
    if os.geteuid() == 0:
        for path in (home, home + "/data", home + "/data/Calendar", home + "/data/Calendar/Calendar"):
            os.chmod(path, 0o755)
        os.chmod(os.path.dirname(backup), 0o777)
        os.chmod(backup, 0o666)
        os.chmod(folder, 0o700)
        r = run(home, "--export", backup, as_nobody=True)
    else:
        os.chmod(folder, 0)
        r = run(home, "--export", backup)
        os.chmod(folder, 0o700)
    check(r.returncode == 2 and "无法读取日程文件夹" in r.stderr and r.stdout == "",
          "a folder this user cannot read fails the export", r)
    check(open(backup).read() == "the old backup", "the old backup untouched")

# What is left out of a file (a to-do, a rule in another calendar) makes the import exit
# with 1 and is named by its line; the events themselves are stored.
for peer, named, events in (("rfc5545.ics", {45: "跳过 1 个待办（VTODO）"}, 3),
                            ("rfc7529.ics", {15: "RSCALE=ETHIOPIC", 22: "RSCALE=HEBREW"}, 4)):
    with tempfile.TemporaryDirectory() as home:
        path = os.path.join(data, peer)
        r = run(home, "--import", path)
        check(r.returncode == 1, f"{peer}: a file with parts left out exits with 1", r)
        for line, words in named.items():
            check(re.search(f"^{re.escape(path)}:{line}: .*{re.escape(words)}", r.stderr, re.M), f"{peer}:{line} named", r)
        check(len(stored(home)) == events, f"{peer}: {events} events stored, not {stored(home)}", r)
        # The stored events load again, each with what it kept.
        exported = os.path.join(home, "again.ics")
        r = run(home, "--export", exported)
        check(r.returncode == 0 and r.stderr == "", f"{peer}: the stored events export", r)
        text = re.sub(r"\r?\n[ \t]", "", open(exported, encoding="utf-8").read())
        check(text.count("BEGIN:VEVENT") == events, f"{peer}: every stored event exported", r)
        for words in named.values():
            if words.startswith("RSCALE="):
                check(re.search(f"^RRULE:{re.escape(words)};", text, re.M), f"{peer}: the rule {words} kept", r)
print("ok")
