#!/usr/bin/python3
"""Our occurrences of real calendar files against an independent expander: python's
icalendar with recurring_ical_events (Debian python3-icalendar,
python3-recurring-ical-events), 2019-2031, seen in Asia/Shanghai, on every event both
read (theirs cannot read RFC 7529 rules or several RRULEs: tests in zones_test.cpp). Each difference is printed and fails the test.
Usage: interop_test.py AGENDA_OCCURRENCES FILE..."""
import datetime
import os
import subprocess
import sys

import icalendar
import recurring_ical_events

FIRST, LAST = datetime.date(2019, 1, 1), datetime.date(2031, 12, 31)
SHANGHAI = datetime.timezone(datetime.timedelta(hours=8))  # no change of offset since 1991

def theirs(path):
    """Their occurrences, and the UIDs of the events they cannot read (RFC 7529 rules,
    several RRULEs)."""
    calendar = icalendar.Calendar.from_ical(open(path, "rb").read())
    unread = set()
    for event in list(calendar.walk("VEVENT")):
        rules = event.get("RRULE", [])
        rules = rules if isinstance(rules, list) else [rules]
        if len(rules) > 1 or any("RSCALE" in rule for rule in rules):
            unread.add(str(event["UID"]))
    calendar.subcomponents = [c for c in calendar.subcomponents
                              if c.name != "VEVENT" or str(c.get("UID")) not in unread]
    lines = set()
    for event in recurring_ical_events.of(calendar).between(FIRST, LAST + datetime.timedelta(days=1)):
        start = event["DTSTART"].dt
        if isinstance(start, datetime.datetime):
            if start.tzinfo is None:
                start = start.replace(tzinfo=SHANGHAI)  # floating: the viewer's clock
            if not FIRST <= start.astimezone(SHANGHAI).date() <= LAST:
                continue
            text = start.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
        else:
            if not FIRST <= start <= LAST:
                continue
            text = start.isoformat()
        lines.add(f"{event['UID']} {text}")
    return lines, unread


def ours(tool, path):
    env = dict(os.environ, TZ="Asia/Shanghai")
    run = subprocess.run([tool, path, FIRST.isoformat(), LAST.isoformat()], capture_output=True, text=True,
                         env=env, timeout=60)
    if run.returncode != 0:
        raise RuntimeError(f"{path}: {run.stderr}")
    return set(run.stdout.splitlines())


def main():
    tool, files = sys.argv[1], sys.argv[2:]
    failed = 0
    compared = 0
    for path in files:
        name = os.path.basename(path)
        b, unread = theirs(path)
        a = {line for line in ours(tool, path) if line.split(" ")[0] not in unread}
        compared += len(a | b)
        for line in sorted(a ^ b):
            print(f"FAIL {name}: {'only ours' if line in a else 'only theirs'}: {line}")
            failed += 1
        print(f"{name}: {len(a)} ours, {len(b)} theirs" + (f", {len(unread)} events they cannot read" if unread else ""))
    print(f"{compared} occurrences compared, {failed} differences")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
