#!/usr/bin/env python3
"""Writes a calendar file of 10,000 timed events (a third of them weekly), for timing
--import: "floating" writes floating times, "zoned" half TZID=Asia/Shanghai and half UTC,
with the VTIMEZONE other programs send.

Usage: ten-thousand-timed.py OUT.ics floating|zoned
Timing: for i in 1 2 3; do h=$(mktemp -d); /usr/bin/time -f "%e s, user %U s, sys %S s" \\
  env -i PATH=/usr/bin:/bin HOME=$h XDG_DATA_HOME=$h/data XDG_CONFIG_HOME=$h/config \\
  LC_ALL=C.UTF-8 TZ=Asia/Shanghai chengxing-calendar --import OUT.ics; rm -rf $h; done
"""
import datetime
import sys

lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//bench//ZH"]
zoned = sys.argv[2] == "zoned"
if zoned:
    lines += ["BEGIN:VTIMEZONE", "TZID:Asia/Shanghai", "BEGIN:STANDARD", "DTSTART:19700101T000000",
              "TZOFFSETFROM:+0800", "TZOFFSETTO:+0800", "TZNAME:CST", "END:STANDARD", "END:VTIMEZONE"]
for k in range(10):
    for i in range(1000):
        d = datetime.date(2000 + i % 24, 1 + i % 12, 1 + i % 28)
        if zoned and i % 2:
            start, end = f"DTSTART;TZID=Asia/Shanghai:{d:%Y%m%d}T093000", f"DTEND;TZID=Asia/Shanghai:{d:%Y%m%d}T103000"
        elif zoned:
            start, end = f"DTSTART:{d:%Y%m%d}T013000Z", f"DTEND:{d:%Y%m%d}T023000Z"
        else:
            start, end = f"DTSTART:{d:%Y%m%d}T093000", f"DTEND:{d:%Y%m%d}T103000"
        rule = ["RRULE:FREQ=WEEKLY"] if i % 3 == 0 else []
        lines += ["BEGIN:VEVENT", f"UID:e-{k}-{i}", "DTSTAMP:20240101T000000Z", start, end,
                  f"SUMMARY:例会 {i}"] + rule + ["END:VEVENT"]
lines.append("END:VCALENDAR")
open(sys.argv[1], "w", encoding="utf-8").write("\r\n".join(lines) + "\r\n")
