#!/usr/bin/env python3
"""Writes the agenda of a user who brought years of work calendars: N events in a
realistic mix, the same for the same N and seed.

  10 % lunar birthdays      RSCALE=CHINESE yearly rules, all-day
  20 % weekly meetings      in a named zone (with its VTIMEZONE), five years at most,
                            a few weeks left out (EXDATE), a reminder before each
  10 % daily standups       weekdays until a day (UNTIL), in a named zone
  45 % single events        an hour or two, some with a place and notes
  15 % multi-day events     all-day trips and timed ones over midnight

The events lie from ten years before the given year to two after it, so the months
around today hold their share. It writes OUT/agenda/UID.ics, one event a file as the
program keeps them, and OUT/calendar.ics, all of them in one file for --import.

Usage: scale-events.py N OUT [--seed S] [--year Y]
"""
import argparse
import datetime
import os
import random

# The zones' rules as a calendar export carries them (current rules only).
ZONES = {
    "Asia/Shanghai": [
        "BEGIN:VTIMEZONE", "TZID:Asia/Shanghai",
        "BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETFROM:+0800",
        "TZOFFSETTO:+0800", "TZNAME:CST", "END:STANDARD", "END:VTIMEZONE"],
    "Europe/Berlin": [
        "BEGIN:VTIMEZONE", "TZID:Europe/Berlin",
        "BEGIN:DAYLIGHT", "DTSTART:19700329T020000", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
        "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200", "TZNAME:CEST", "END:DAYLIGHT",
        "BEGIN:STANDARD", "DTSTART:19701025T030000", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
        "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "TZNAME:CET", "END:STANDARD",
        "END:VTIMEZONE"],
    "America/New_York": [
        "BEGIN:VTIMEZONE", "TZID:America/New_York",
        "BEGIN:DAYLIGHT", "DTSTART:19700308T020000", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
        "TZOFFSETFROM:-0500", "TZOFFSETTO:-0400", "TZNAME:EDT", "END:DAYLIGHT",
        "BEGIN:STANDARD", "DTSTART:19701101T020000", "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU",
        "TZOFFSETFROM:-0400", "TZOFFSETTO:-0500", "TZNAME:EST", "END:STANDARD",
        "END:VTIMEZONE"],
}
ZONE_WEIGHTS = [("Asia/Shanghai", 6), ("Europe/Berlin", 2), ("America/New_York", 2)]
WEEKDAYS = ["MO", "TU", "WE", "TH", "FR"]
BIRTHDAYS = ["妈妈生日", "爸爸生日", "奶奶生日", "外公生日", "小明生日", "阿姨生日", "老同学生日"]
MEETINGS = ["项目周会", "部门例会", "一对一沟通", "产品评审", "技术分享", "Weekly sync", "周报会"]
SINGLES = ["看牙医", "客户拜访", "面试", "午餐约", "体检", "家长会", "航班", "电话会议", "交房租", "理发"]
TRIPS = ["出差 上海", "年假", "培训", "展会", "回老家", "团建"]
PLACES = ["会议室 A", "3 楼大会议室", "线上会议", "客户办公室", "", ""]


def stamp(t):
    return t.strftime("%Y%m%dT%H%M%S")


def day(d):
    return d.strftime("%Y%m%d")


class Mix:
    """One event after another, each drawn from the seeded generator alone."""

    def __init__(self, seed, year):
        self.random = random.Random(seed)
        self.first = datetime.date(year - 10, 1, 1)
        self.span = (datetime.date(year + 2, 12, 31) - self.first).days

    def some_day(self):
        return self.first + datetime.timedelta(days=self.random.randrange(self.span))

    def zone(self):
        names, weights = zip(*ZONE_WEIGHTS)
        return self.random.choices(names, weights)[0]

    def some_time(self, date):
        hour = self.random.randrange(8, 19)
        minute = self.random.choice([0, 0, 15, 30, 45])
        return datetime.datetime(date.year, date.month, date.day, hour, minute)

    def birthday(self):
        # All-day on the birthday's lunar month and day, from a year it was first kept.
        start = datetime.date(self.random.randrange(1950, 2015), 1, 1) + datetime.timedelta(
            days=self.random.randrange(365))
        month = self.random.randrange(1, 13)
        monthday = self.random.randrange(1, 31)
        rule = f"RSCALE=CHINESE;FREQ=YEARLY;BYMONTH={month};BYMONTHDAY={monthday};SKIP=BACKWARD"
        return None, [f"DTSTART;VALUE=DATE:{day(start)}", f"RRULE:{rule}",
                      f"SUMMARY:{self.random.choice(BIRTHDAYS)}（农历{month}月{monthday}日）",
                      "BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:生日",
                      "TRIGGER:-P1D", "END:VALARM"]

    def weekly(self):
        zone = self.zone()
        start = self.some_time(self.some_day())
        length = datetime.timedelta(minutes=self.random.choice([30, 60, 60, 90]))
        weeks = self.random.randrange(20, 261)  # up to five years
        lines = [f"DTSTART;TZID={zone}:{stamp(start)}", f"DTEND;TZID={zone}:{stamp(start + length)}",
                 f"RRULE:FREQ=WEEKLY;COUNT={weeks}"]
        for week in sorted(self.random.sample(range(1, weeks), min(weeks - 1, self.random.randrange(1, 6)))):
            lines.append(f"EXDATE;TZID={zone}:{stamp(start + datetime.timedelta(weeks=week))}")
        lines += [f"SUMMARY:{self.random.choice(MEETINGS)}", f"LOCATION:{self.random.choice(PLACES)}",
                  "BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:会议提醒",
                  "TRIGGER:-PT15M", "END:VALARM"]
        return zone, lines

    def standup(self):
        zone = self.zone()
        start = self.some_time(self.some_day()).replace(hour=9, minute=30)
        until = start + datetime.timedelta(days=self.random.randrange(30, 400))
        # UNTIL of a zoned start is given in UTC; the offset here is near enough for a bound.
        return zone, [f"DTSTART;TZID={zone}:{stamp(start)}",
                      f"DTEND;TZID={zone}:{stamp(start + datetime.timedelta(minutes=15))}",
                      f"RRULE:FREQ=DAILY;BYDAY={','.join(WEEKDAYS)};UNTIL={stamp(until)}Z",
                      "SUMMARY:站会"]

    def single(self):
        zone = self.zone() if self.random.random() < 0.5 else None
        start = self.some_time(self.some_day())
        end = start + datetime.timedelta(minutes=self.random.choice([30, 60, 60, 120]))
        if zone:
            lines = [f"DTSTART;TZID={zone}:{stamp(start)}", f"DTEND;TZID={zone}:{stamp(end)}"]
        else:
            lines = [f"DTSTART:{stamp(start)}", f"DTEND:{stamp(end)}"]
        lines.append(f"SUMMARY:{self.random.choice(SINGLES)}")
        if self.random.random() < 0.3:
            lines += [f"LOCATION:{self.random.choice(PLACES)}", "DESCRIPTION:带上资料\\n提前十分钟到"]
        return zone, lines

    def multiday(self):
        start = self.some_day()
        if self.random.random() < 0.7:
            end = start + datetime.timedelta(days=self.random.randrange(2, 8))
            return None, [f"DTSTART;VALUE=DATE:{day(start)}", f"DTEND;VALUE=DATE:{day(end)}",
                          f"SUMMARY:{self.random.choice(TRIPS)}"]
        begin = self.some_time(start).replace(hour=20)
        end = begin + datetime.timedelta(hours=self.random.randrange(6, 40))
        return None, [f"DTSTART:{stamp(begin)}", f"DTEND:{stamp(end)}", "SUMMARY:夜间值班"]

    def event(self, index):
        """The index-th event's zone (or None) and lines, its share fixed by the index."""
        share = index % 20
        kind = (self.birthday if share < 2 else self.weekly if share < 6 else self.standup if share < 8
                else self.single if share < 17 else self.multiday)
        zone, lines = kind()
        uid = f"scale-{index:06d}@bench.example"
        return uid, zone, ["BEGIN:VEVENT", f"UID:{uid}", "DTSTAMP:20240101T000000Z"] + lines + ["END:VEVENT"]


def calendar(zones, events):
    head = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//chengxing-calendar//scale bench//ZH"]
    body = [line for zone in sorted(zones) for line in ZONES[zone]] + [l for e in events for l in e]
    return "\r\n".join(head + body + ["END:VCALENDAR"]) + "\r\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", type=int)
    parser.add_argument("out")
    parser.add_argument("--seed", type=int, default=2027)
    parser.add_argument("--year", type=int, default=datetime.date.today().year)
    args = parser.parse_args()
    mix = Mix(args.seed, args.year)
    folder = os.path.join(args.out, "agenda")
    os.makedirs(folder, exist_ok=True)
    used, events = set(), []
    for index in range(args.count):
        uid, zone, lines = mix.event(index)
        zones = {zone} if zone else set()
        used |= zones
        events.append(lines)
        with open(os.path.join(folder, uid + ".ics"), "w", encoding="utf-8", newline="") as out:
            out.write(calendar(zones, [lines]))
    with open(os.path.join(args.out, "calendar.ics"), "w", encoding="utf-8", newline="") as out:
        out.write(calendar(used, events))


if __name__ == "__main__":
    main()
