#include "agenda/Reminders.h"
#include "agenda/RuleText.h"
#include "agenda_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace agenda;
using namespace agenda_test;

namespace {

// The instant of a UTC time written "2024-02-14 06:30", by the C library's zone-free timegm.
int64_t utc(const char* text) {
    std::tm parts{};
    EXPECT_TRUE(::strptime(text, "%Y-%m-%d %H:%M", &parts)) << text;
    return ::timegm(&parts);
}

std::string utcText(int64_t instant) {
    const std::time_t t = static_cast<std::time_t>(instant);
    std::tm parts{};
    ::gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

void useZone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
}

Event timed(const char* uid, int64_t startDay, int32_t minute, Reminder reminder) {
    Event event = allDayEvent(startDay);
    event.uid = uid;
    event.details.title = uid;
    event.details.allDay = false;
    event.details.start = {startDay, minute};
    event.details.end = {startDay, minute + 30};
    event.details.reminder = reminder;
    return event;
}

Event allDay(const char* uid, int64_t startDay, Reminder reminder, const char* rule = nullptr) {
    Event event = allDayEvent(startDay);
    event.uid = uid;
    event.details.title = uid;
    event.details.reminder = reminder;
    if (rule) {
        std::string problem;
        std::optional<Recurrence> recurrence = readRule(rule, event.details, &problem);
        EXPECT_TRUE(recurrence) << rule << ": " << problem;
        if (recurrence)
            event.recurrence = *recurrence;
    }
    return event;
}

constexpr Reminder atStart{Reminder::Kind::AtStart, 0, Reminder::Unit::Minutes};
constexpr Reminder minutes(int n) { return {Reminder::Kind::Before, n, Reminder::Unit::Minutes}; }
constexpr Reminder hours(int n) { return {Reminder::Kind::Before, n, Reminder::Unit::Hours}; }
constexpr Reminder days(int n) { return {Reminder::Kind::Before, n, Reminder::Unit::Days}; }


std::vector<std::string> dueLines(const std::vector<Event>& events, int64_t after, int64_t until) {
    std::vector<std::string> lines;
    for (const DueReminder& r : remindersDue(events, after, until))
        lines.push_back(utcText(r.due) + " " + r.details->title + " " + isoOf(r.start.day));
    return lines;
}

}  // namespace

// When one reminder rings, in a zone without summer time and on New York's change days
// (2024-03-10 02:00 skips to 03:00, 2024-11-03 02:00 falls back to 01:00).
TEST(Reminders, DueInstants) {
    struct Case {
        const char* zone;
        bool allDay;
        int64_t day;
        int32_t minute;
        Reminder reminder;
        const char* dueUtc;
    } cases[] = {
        {"Asia/Shanghai", false, day(2024, 2, 14), 14 * 60 + 30, atStart, "2024-02-14 06:30"},
        {"Asia/Shanghai", false, day(2024, 2, 14), 5, minutes(10), "2024-02-13 15:55"},  // 23:55 the day before
        {"Asia/Shanghai", false, day(2024, 3, 1), 8 * 60, days(2), "2024-02-28 00:00"},   // across 29 February
        // All-day: at the start and days before at 09:00, hours and minutes back from 00:00.
        {"Asia/Shanghai", true, day(2024, 9, 17), 0, atStart, "2024-09-17 01:00"},
        {"Asia/Shanghai", true, day(2024, 9, 17), 0, days(1), "2024-09-16 01:00"},
        {"Asia/Shanghai", true, day(2024, 9, 17), 0, hours(15), "2024-09-16 01:00"},
        {"Asia/Shanghai", true, day(2024, 9, 17), 0, minutes(30), "2024-09-16 15:30"},
        // Hours are elapsed time across the change; days keep the wall time.
        {"America/New_York", false, day(2024, 3, 10), 4 * 60, hours(2), "2024-03-10 06:00"},
        {"America/New_York", false, day(2024, 3, 10), 12 * 60, days(1), "2024-03-09 17:00"},
        {"America/New_York", false, day(2024, 11, 3), 12 * 60, days(1), "2024-11-02 16:00"},
        // 02:30 does not exist that day: the wall clock shows it as 03:30 EDT.
        {"America/New_York", false, day(2024, 3, 10), 2 * 60 + 30, atStart, "2024-03-10 07:30"},
        // 01:30 happens twice: the first time, still EDT.
        {"America/New_York", false, day(2024, 11, 3), 60 + 30, atStart, "2024-11-03 05:30"},
        {"America/New_York", true, day(2024, 3, 10), 0, atStart, "2024-03-10 13:00"},  // 09:00 EDT
    };
    for (const Case& c : cases) {
        useZone(c.zone);
        std::optional<int64_t> due = dueOf(c.reminder, c.allDay, {c.day, c.minute});
        ASSERT_TRUE(due) << c.zone << " " << isoOf(c.day);
        EXPECT_EQ(utcText(*due), c.dueUtc) << c.zone << " " << isoOf(c.day) << " minute " << c.minute;
    }
    EXPECT_FALSE(dueOf(Reminder{}, false, {day(2024, 2, 14), 600}));
}

TEST(Reminders, LocalTimesRoundTrip) {
    useZone("America/New_York");
    for (int64_t instant : {utc("2024-03-10 06:59"), utc("2024-03-10 07:00"), utc("2024-11-03 05:30"),
                            utc("2024-11-03 06:30"), utc("1999-12-31 23:59")}) {
        DateTime local = localOf(instant);
        // The second 01:30 of 3 November reads back as the first: the one instantOf gives.
        const int64_t expected = instant == utc("2024-11-03 06:30") ? utc("2024-11-03 05:30") : instant;
        EXPECT_EQ(utcText(instantOf(local)), utcText(expected));
    }
}

// A span of reminders: recurring, moved and cancelled occurrences, days of lead, two at
// one instant, the span's ends and an event without a reminder.
TEST(Reminders, DueInASpan) {
    useZone("Asia/Shanghai");
    Event weekly = timed("weekly", day(2024, 3, 4), 9 * 60, minutes(15));
    std::string problem;
    weekly.recurrence = *readRule("FREQ=WEEKLY;COUNT=5", weekly.details, &problem);
    weekly.excluded = {{day(2024, 3, 11), 9 * 60}};
    MovedOccurrence moved;
    moved.recurrenceId = {day(2024, 3, 18), 9 * 60};
    moved.details = weekly.details;
    moved.details.title = "weekly-moved";
    moved.details.start = {day(2024, 3, 19), 14 * 60};
    moved.details.end = {day(2024, 3, 19), 15 * 60};
    moved.details.reminder = hours(1);
    MovedOccurrence cancelled;
    cancelled.recurrenceId = {day(2024, 3, 25), 9 * 60};
    cancelled.details = weekly.details;
    cancelled.details.keptLines = {"STATUS:CANCELLED"};
    weekly.moved = {moved, cancelled};

    std::vector<Event> events = {
        weekly,
        timed("b-same", day(2024, 3, 5), 10 * 60, atStart),
        timed("a-same", day(2024, 3, 5), 10 * 60, atStart),
        allDay("ahead", day(2024, 4, 2), days(3)),  // starts after the span, due inside it
        timed("silent", day(2024, 3, 6), 10 * 60, Reminder{}),
    };
    EXPECT_EQ(dueLines(events, utc("2024-03-01 00:00"), utc("2024-03-31 00:00")),
              (std::vector<std::string>{
                  "2024-03-04 00:45 weekly 2024-03-04",
                  "2024-03-05 02:00 a-same 2024-03-05",
                  "2024-03-05 02:00 b-same 2024-03-05",
                  "2024-03-19 05:00 weekly-moved 2024-03-19",
                  "2024-03-30 01:00 ahead 2024-04-02",
              }));
    // The span is open at its start and closed at its end.
    EXPECT_EQ(dueLines(events, utc("2024-03-05 02:00"), utc("2024-03-19 05:00")),
              (std::vector<std::string>{"2024-03-19 05:00 weekly-moved 2024-03-19"}));
    EXPECT_TRUE(dueLines(events, utc("2024-03-19 05:00"), utc("2024-03-19 05:00")).empty());
}

// A lunar birthday, 八月十五 (中秋 2024-09-17, 2025-10-06), rings on its own morning; the
// next one after this year's is found a year on.
TEST(Reminders, LunarYearlyAndTheNextOne) {
    useZone("Asia/Shanghai");
    std::vector<Event> events = {allDay("birthday", day(1990, 10, 3), atStart,
                                        "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15")};
    EXPECT_EQ(dueLines(events, utc("2024-09-15 00:00"), utc("2024-09-20 00:00")),
              (std::vector<std::string>{"2024-09-17 01:00 birthday 2024-09-17"}));
    std::optional<int64_t> next = nextDue(events, utc("2024-09-17 01:00"), utc("2026-01-01 00:00"));
    ASSERT_TRUE(next);
    EXPECT_EQ(utcText(*next), "2025-10-06 01:00");
    EXPECT_FALSE(nextDue(events, utc("2024-09-17 01:00"), utc("2025-10-06 00:59")));
    EXPECT_FALSE(nextDue({}, utc("2024-09-17 01:00"), utc("2034-01-01 00:00")));
}

// A meeting kept in New York's zone rings at its instant before each occurrence, across
// New York's change, whatever zone the machine is in.
TEST(Reminders, AZonedMeetingRingsAtItsInstantInAnyZone) {
    Event weekly = timed("ny", day(2024, 3, 4), 20 * 60, minutes(15));
    weekly.details.start.kind = weekly.details.end.kind = DateTime::Kind::Zoned;
    weekly.details.start.zone = weekly.details.end.zone = "America/New_York";
    std::string problem;
    weekly.recurrence = *readRule("FREQ=WEEKLY;COUNT=2", weekly.details, &problem);
    struct Case {
        const char* zone;
        std::vector<std::string> due;  // with the day of the start on that machine
    } cases[] = {
        {"Asia/Shanghai", {"2024-03-05 00:45 ny 2024-03-05", "2024-03-11 23:45 ny 2024-03-12"}},
        {"UTC", {"2024-03-05 00:45 ny 2024-03-05", "2024-03-11 23:45 ny 2024-03-12"}},
        {"America/New_York", {"2024-03-05 00:45 ny 2024-03-04", "2024-03-11 23:45 ny 2024-03-11"}},
    };
    for (const Case& c : cases) {
        useZone(c.zone);
        EXPECT_EQ(dueLines({weekly}, utc("2024-03-01 00:00"), utc("2024-03-31 00:00")), c.due) << c.zone;
    }
    useZone("Asia/Shanghai");
}
