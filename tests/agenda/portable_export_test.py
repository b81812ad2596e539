#!/usr/bin/env python3
"""Calendar --export writes lunar events as dates other programs read: Debian's python
icalendar with recurring_ical_events (dateutil underneath) finds every occurrence from 1901
to 2100 on the day this program's own expansion gives (and, 1950 to 2049, on the day
lunar-javascript gives), and the exported file imported again holds the same lunar rules.
Usage: portable_export_test.py CALENDAR AGENDA_OCCURRENCES LUNAR_RULES_ORACLE"""
import datetime
import os
import re
import subprocess
import sys
import tempfile

import icalendar
import recurring_ical_events

calendar, occurrences_tool, oracle_file = sys.argv[1:4]

# (uid, start, rule, extra lines): a 闰四月 birthday, 中秋 and 除夕 (三十, in short years 廿九),
# a birthday one year of which is excluded, a timed 初一 every lunar month.
EVENTS = [
    ("leap-birthday", "DTSTART;VALUE=DATE:20200523", "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=1;SKIP=BACKWARD", []),
    ("mid-autumn", "DTSTART;VALUE=DATE:19500926", "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15;SKIP=BACKWARD", []),
    ("new-years-eve", "DTSTART;VALUE=DATE:19500216", "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=30;SKIP=BACKWARD", []),
    ("excluded", "DTSTART;VALUE=DATE:20270915", "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15",
     ["EXDATE;VALUE=DATE:20281003"]),
    ("first-of-month", "DTSTART:20270207T093000", "RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=1", []),
]


def source():
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//EN"]
    for uid, start, rule, extra in EVENTS:
        end = start.replace("DTSTART", "DTEND").replace("T093000", "T100000")
        if "VALUE=DATE" in end:
            day = datetime.datetime.strptime(end[-8:], "%Y%m%d").date() + datetime.timedelta(days=1)
            end = end[:-8] + day.strftime("%Y%m%d")
        lines += ["BEGIN:VEVENT", f"UID:{uid}", "DTSTAMP:20270101T000000Z", start, end, f"SUMMARY:{uid}",
                  f"RRULE:{rule}", *extra, "END:VEVENT"]
    return "\r\n".join(lines + ["END:VCALENDAR", ""])


def run(home, *args):
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_DATA_HOME": home + "/data", "XDG_CONFIG_HOME": home + "/config",
           "LC_ALL": "C.UTF-8", "TZ": "Asia/Shanghai"}
    for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    done = subprocess.run([calendar, *args], env=env, capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, f"{' '.join(args)} exits 0", done)
    return done


def check(condition, what, result=None):
    if not condition:
        detail = f"\nstdout: {result.stdout}\nstderr: {result.stderr}" if result else ""
        sys.exit(f"FAIL: {what}{detail}")


def stamp(value):
    return value.strftime("%Y-%m-%dT%H:%M") if isinstance(value, datetime.datetime) else value.isoformat()


def theirs(path):
    """uid → sorted starts, as python icalendar + recurring_ical_events read the file."""
    with open(path, "rb") as f:
        parsed = icalendar.Calendar.from_ical(f.read())
    out = {}
    for component in recurring_ical_events.of(parsed).between(datetime.date(1901, 1, 1), datetime.date(2101, 1, 1)):
        out.setdefault(str(component["UID"]), []).append(stamp(component["DTSTART"].dt))
    return {uid: sorted(starts) for uid, starts in out.items()}


def ours(path):
    """uid → sorted starts of this program's own expansion, on Beijing's wall clock."""
    done = subprocess.run([occurrences_tool, path, "1901-01-01", "2100-12-31"], capture_output=True, text=True,
                          timeout=120, env={**os.environ, "TZ": "Asia/Shanghai"})
    check(done.returncode == 0 and not done.stderr, "our own expansion reads the file", done)
    out = {}
    for line in done.stdout.splitlines():
        uid, start = line.rsplit(" ", 1)
        if start.endswith("Z"):  # a timed start, as its instant
            instant = datetime.datetime.strptime(start, "%Y-%m-%dT%H:%M:%SZ") + datetime.timedelta(hours=8)
            start = instant.strftime("%Y-%m-%dT%H:%M")
        out.setdefault(uid, []).append(start)
    return {uid: sorted(starts) for uid, starts in out.items()}


def stored_rules(home):
    folder = home + "/data/Calendar/Calendar/agenda"
    out = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            text = re.sub(r"\r?\n[ \t]", "", f.read())
        uid = re.search(r"(?m)^UID:(.*?)\r?$", text).group(1)
        check("RDATE" not in text and "X-CHENGXING-LUNAR" not in text, f"{uid} is stored as a rule again")
        out[uid] = re.search(r"(?m)^RRULE:(.*?)\r?$", text).group(1)
    return out


with tempfile.TemporaryDirectory() as work:
    original = os.path.join(work, "lunar.ics")
    with open(original, "w", newline="") as f:
        f.write(source())
    first, second = os.path.join(work, "first"), os.path.join(work, "second")
    run(first, "--import", original)
    exported = os.path.join(work, "exported.ics")
    run(first, "--export", exported)
    text = open(exported, encoding="utf-8").read()
    check("RSCALE" not in re.sub(r"(?m)^X-CHENGXING-LUNAR-RRULE:.*$", "", re.sub(r"\r?\n[ \t]", "", text)),
          "no RSCALE rule outside the marker: readers without RFC 7529 refuse those")

    read, expected = theirs(exported), ours(original)
    check(sorted(read) == sorted(uid for uid, *_ in EVENTS), f"every event read: {sorted(read)}")
    for uid, starts in expected.items():
        if read[uid] != starts:
            differ = next((a, b) for a, b in zip(read[uid] + [None] * len(starts), starts + [None]) if a != b)
            check(False, f"{uid}: other programs see {len(read[uid])} occurrences, this program {len(starts)}; "
                  f"first difference (theirs, ours) {differ}")
        check(starts[-1].startswith("2100"), f"{uid} reaches 2100")
    total = sum(len(s) for s in read.values())

    with open(oracle_file) as f:
        oracle = {line.split()[0]: line.split()[1:] for line in f if line.strip()}
    for uid, start, rule, extra in EVENTS:
        if rule in oracle:
            begin = datetime.datetime.strptime(start[-8:], "%Y%m%d").date().isoformat()
            check([d for d in read[uid] if "2049-12-31" >= d >= begin] == [d for d in oracle[rule] if d >= begin],
                  f"{uid} on lunar-javascript's days 1950–2049")

    run(second, "--import", exported)
    rules = stored_rules(second)
    check(rules == {uid: rule for uid, _, rule, _ in EVENTS}, f"imported again, the same lunar rules: {rules}")
    again = os.path.join(work, "again.ics")
    run(second, "--export", again)
    check(theirs(again) == read, "exported again, the same days")
    print(f"{total} occurrences 1901-2100 of {len(EVENTS)} lunar events read by python icalendar "
          f"{icalendar.__version__} as this program expands them")
