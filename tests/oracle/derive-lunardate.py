#!/usr/bin/python3
"""Writes ../data/lunardate-months.txt from Debian's python3-lunardate, a second source
for the engine's lunar months: the Gregorian first day of every lunar month it knows
(lunar years 1900..2099), as "YYYY-MM-DD lunarYear month leap" like lunar-months.txt,
and a last line "YYYY-MM-DD end" naming the day after the last one it knows.
Run from this folder with Debian's own python3 (apt install python3-lunardate):
  /usr/bin/python3 derive-lunardate.py"""

import datetime

from lunardate import LunarDate

FIRST, LAST = 1900, 2099

lines = []
day = LunarDate(FIRST, 1, 1).toSolarDate()
previous = None
while True:
    lunar = LunarDate.fromSolarDate(day.year, day.month, day.day)
    # Past its last year the package answers without an error but starts its years again:
    # the table ends where the lunar dates stop advancing.
    if previous is not None and (lunar.year, lunar.month) < (previous.year, previous.month):
        break
    previous = lunar
    if lunar.day == 1:
        lines.append(f"{day.isoformat()} {lunar.year} {lunar.month} {int(lunar.isLeapMonth)}")
    day += datetime.timedelta(days=1)
lines.append(f"{day.isoformat()} end")

with open("../data/lunardate-months.txt", "w", encoding="utf-8") as out:
    out.write("\n".join(lines) + "\n")
print(f"{len(lines) - 1} months, {lines[0]} .. {lines[-2]}, {lines[-1]}")
