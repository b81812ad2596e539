#!/usr/bin/python3
"""The agenda folder is a calendar khal reads (a vdir, one event a file): real calendar
files imported by the program, then the occurrences khal lists from the folder against the
program's own from its export, 2020-2021, both in Asia/Shanghai.
Usage: khal_test.py CALENDAR AGENDA_OCCURRENCES FILE..."""
import datetime
import os
import subprocess
import sys
import tempfile

FIRST, LAST = datetime.date(2020, 1, 1), datetime.date(2021, 12, 31)
SHANGHAI = datetime.timezone(datetime.timedelta(hours=8))  # no change of offset since 1991


def run(args, home, **kw):
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_DATA_HOME": home + "/data",
           "XDG_CONFIG_HOME": home + "/config", "LC_ALL": "C.UTF-8", "TZ": "Asia/Shanghai"}
    return subprocess.run(args, capture_output=True, text=True, env=env, timeout=120, **kw)


def khal_lines(home, folder):
    config = os.path.join(home, "khal.conf")
    with open(config, "w") as out:
        out.write(f"[calendars]\n[[agenda]]\npath = {folder}\ntype = calendar\n"
                  "[locale]\nlocal_timezone = Asia/Shanghai\ndefault_timezone = Asia/Shanghai\n"
                  "timeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                  "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                  f"[sqlite]\npath = {home}/khal.db\n")
    r = run(["khal", "-c", config, "list", "--format", "{uid} {start}", "--day-format", "",
             FIRST.isoformat(), (LAST + datetime.timedelta(days=1)).isoformat()], home)
    if r.returncode != 0:
        raise RuntimeError(r.stderr)
    # An event over several days is listed on each; its start is the same.
    return {line for line in r.stdout.splitlines()
            if line and FIRST.isoformat() <= line.split(" ")[1] <= LAST.isoformat()}


def our_lines(home, calendar, dump):
    exported = os.path.join(home, "export.ics")
    r = run([calendar, "--export", exported], home)
    if r.returncode != 0:
        raise RuntimeError(r.stderr)
    r = run([dump, exported, FIRST.isoformat(), LAST.isoformat()], home)
    lines = set()
    for line in r.stdout.splitlines():
        uid, start = line.split(" ")
        if "T" in start:
            at = datetime.datetime.strptime(start, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
            start = at.astimezone(SHANGHAI).strftime("%Y-%m-%d %H:%M")
        lines.add(f"{uid} {start}")
    return lines


def main():
    calendar, dump, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    with tempfile.TemporaryDirectory() as home:
        for path in files:
            r = run([calendar, "--import", path], home)
            if r.returncode != 0:
                print(f"FAIL import {path}: {r.stderr}")
                return 1
        folder = os.path.join(home, "data", "Calendar", "Calendar", "agenda")
        theirs, ours = khal_lines(home, folder), our_lines(home, calendar, dump)
    for line in sorted(theirs ^ ours):
        print(f"FAIL {'only khal' if line in theirs else 'only ours'}: {line}")
    print(f"{len(ours)} occurrences of ours, {len(theirs)} of khal's")
    return 0 if theirs == ours and ours else 1


if __name__ == "__main__":
    sys.exit(main())
