#!/usr/bin/env python3
"""Writes a calendar file of 1,000 events as a long-kept agenda holds them: 100 lunar
rules (yearly birthdays, monthly 初一/十五), 300 Gregorian rules, 600 single days. The
benchmarks' agenda; the program takes it in with --import.

Usage: thousand-events.py OUT.ics
"""
import datetime, sys
lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//agenda-startup//ZH"]
def event(uid, start, rule, title):
    lines.extend(["BEGIN:VEVENT", f"UID:{uid}", "DTSTAMP:20240101T000000Z",
                  f"DTSTART;VALUE=DATE:{start:%Y%m%d}", f"SUMMARY:{title}"]
                 + ([f"RRULE:{rule}"] if rule else []) + ["END:VEVENT"])
for i in range(100):
    start = datetime.date(1960, 1, 1) + datetime.timedelta(days=i * 131)
    if i % 10 == 0:
        event(f"lunar-{i}", start, "RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=1,15", "初一十五")
    else:
        event(f"lunar-{i}", start,
              f"RSCALE=CHINESE;FREQ=YEARLY;BYMONTH={1 + i % 12};BYMONTHDAY={1 + (i * 7) % 29};SKIP=BACKWARD",
              "生日")
rules = ["FREQ=WEEKLY", "FREQ=MONTHLY", "FREQ=YEARLY", "FREQ=WEEKLY;COUNT=20", "FREQ=DAILY;INTERVAL=3"]
for i in range(300):
    event(f"rule-{i}", datetime.date(2000 + i % 24, 1 + i % 12, 1 + i % 28), rules[i % 5], "例会")
for i in range(600):
    event(f"day-{i}", datetime.date(2020, 1, 1) + datetime.timedelta(days=i * 3), None, "约会")
lines.append("END:VCALENDAR")
open(sys.argv[1], "w", encoding="utf-8").write("\r\n".join(lines) + "\r\n")
