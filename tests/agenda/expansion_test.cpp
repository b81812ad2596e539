#include "agenda/Expansion.h"
#include "agenda/RuleText.h"
#include "agenda_test_support.h"

#include <gtest/gtest.h>

#include <utility>

using namespace agenda;
using namespace agenda_test;

namespace {

Event withRule(Event event, const std::string& text) {
    std::string problem;
    std::optional<Recurrence> rule = readRule(text, event.details, &problem);
    EXPECT_TRUE(rule) << text << ": " << problem;
    if (rule)
        event.recurrence = *rule;
    return event;
}

Event timedEvent(int64_t startDay, int32_t startMinute, int32_t minutes) {
    Event event = allDayEvent(startDay);
    event.details.allDay = false;
    event.details.start = {startDay, startMinute};
    event.details.end = {startDay + (startMinute + minutes) / 1440, (startMinute + minutes) % 1440};
    return event;
}

}  // namespace

// Gregorian rules go through libical's iterator; the cases are RFC 5545's own examples
// where they fit a range of days.
TEST(Expansion, GregorianRules) {
    struct Case {
        const char* rule;
        Event event;
        int64_t first, last;
        std::vector<std::string> expected;
    } cases[] = {
        {"FREQ=DAILY;COUNT=3", allDayEvent(day(2024, 2, 28)), day(2024, 1, 1), day(2024, 12, 31),
         {"2024-02-28", "2024-02-29", "2024-03-01"}},
        {"FREQ=WEEKLY;INTERVAL=2;UNTIL=20240320", allDayEvent(day(2024, 2, 7)), day(2024, 1, 1), day(2024, 12, 31),
         {"2024-02-07", "2024-02-21", "2024-03-06", "2024-03-20"}},
        // RFC 5545: every other week on Tuesday and Thursday, 8 occurrences
        {"FREQ=WEEKLY;INTERVAL=2;COUNT=8;WKST=SU;BYDAY=TU,TH", timedEvent(day(1997, 9, 2), 9 * 60, 60),
         day(1997, 1, 1), day(1997, 12, 31),
         {"1997-09-02", "1997-09-04", "1997-09-16", "1997-09-18", "1997-09-30", "1997-10-02", "1997-10-14",
          "1997-10-16"}},
        {"FREQ=MONTHLY;BYMONTHDAY=31", allDayEvent(day(2024, 1, 31)), day(2024, 1, 1), day(2024, 6, 30),
         {"2024-01-31", "2024-03-31", "2024-05-31"}},
        {"FREQ=YEARLY", allDayEvent(day(2020, 2, 29)), day(2020, 1, 1), day(2028, 12, 31),
         {"2020-02-29", "2024-02-29", "2028-02-29"}},
        // the last day of February (libical 3.0.16 takes no negative BYMONTHDAY here)
        {"FREQ=DAILY;BYMONTH=2;BYMONTHDAY=-1", allDayEvent(day(2023, 1, 1)), day(2023, 1, 1), day(2024, 12, 31),
         {"2023-02-28", "2024-02-29"}},
        // RFC 7529's SKIP on Gregorian months: the month's last day, or the next month's first
        {"RSCALE=GREGORIAN;FREQ=MONTHLY;SKIP=BACKWARD;COUNT=4", allDayEvent(day(2024, 1, 31)), day(2024, 1, 1),
         day(2024, 12, 31), {"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"}},
        {"RSCALE=GREGORIAN;FREQ=MONTHLY;BYMONTHDAY=1,31;SKIP=FORWARD", allDayEvent(day(2024, 1, 31)), day(2024, 1, 1),
         day(2024, 5, 31), {"2024-01-31", "2024-02-01", "2024-03-01", "2024-03-31", "2024-04-01", "2024-05-01", "2024-05-31"}},
        // every 30 hours, through libical: each occurrence at its own time
        {"FREQ=HOURLY;INTERVAL=30;COUNT=4", timedEvent(day(2024, 3, 1), 9 * 60, 30), day(2024, 1, 1),
         day(2024, 12, 31), {"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-05"}},
        // a range far from the start, without a count: the same days as from the start
        {"FREQ=WEEKLY", allDayEvent(day(1990, 1, 1)), day(2024, 3, 1), day(2024, 3, 14),
         {"2024-03-04", "2024-03-11"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startDays(withRule(c.event, c.rule), c.first, c.last), c.expected) << c.rule;
}

// The common rule shapes are expanded without libical; they give the days libical's
// iterator gives for the same rule with a BYSETPOS that keeps every day (which leaves the
// rule to libical), over ranges near and far from the start, for starts on and off the
// rule's days.
TEST(Expansion, OwnExpansionAgreesWithLibical) {
    std::string everyPosition = ";BYSETPOS=1";
    for (int i = 2; i <= 366; ++i)
        everyPosition += "," + std::to_string(i);
    const char* rules[] = {
        "FREQ=DAILY;INTERVAL=3",
        "FREQ=DAILY;BYDAY=MO,FR;COUNT=50",
        "FREQ=DAILY;BYMONTH=2,3;BYMONTHDAY=1,29",
        "FREQ=WEEKLY;INTERVAL=2;COUNT=40",
        "FREQ=WEEKLY;BYDAY=MO,WE",
        "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TU;WKST=SU;COUNT=30",
        "FREQ=WEEKLY;INTERVAL=3;BYDAY=SA,SU,MO;WKST=MO;UNTIL=20300101",
        "FREQ=WEEKLY;BYMONTH=12;BYDAY=TH",
        "FREQ=MONTHLY",
        "FREQ=MONTHLY;INTERVAL=5;UNTIL=20250101",
        "FREQ=MONTHLY;COUNT=30",
        "FREQ=MONTHLY;BYMONTHDAY=31,-1,15",
        "FREQ=MONTHLY;BYMONTHDAY=13;BYDAY=FR",
        "FREQ=MONTHLY;BYDAY=-1FR;COUNT=25",
        "FREQ=MONTHLY;INTERVAL=2;BYDAY=1MO,3MO,5SU",
        "FREQ=MONTHLY;BYDAY=TU;BYMONTH=1,6",
        "FREQ=YEARLY",
        "FREQ=YEARLY;INTERVAL=3;COUNT=12",
        "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
        "FREQ=YEARLY;BYMONTH=11;BYDAY=-1TH,1SU",
        "FREQ=YEARLY;BYMONTH=2,8;BYMONTHDAY=29,-2",
        "FREQ=YEARLY;BYMONTH=1,7",
    };
    Event starts[] = {allDayEvent(day(2000, 2, 29)), allDayEvent(day(2024, 1, 3)), timedEvent(day(2023, 10, 31), 20 * 60, 90),
                      allDayEvent(day(1950, 12, 31))};
    for (const char* rule : rules)
        for (const Event& start : starts)
            for (auto [first, last] : {std::pair{day(1900, 1, 1), day(2049, 12, 31)}, std::pair{day(2024, 2, 1), day(2024, 3, 31)},
                                       std::pair{day(2031, 1, 1), day(2036, 12, 31)}}) {
                std::vector<std::string> ours = startDays(withRule(start, rule), first, last);
                EXPECT_EQ(ours, startDays(withRule(start, rule + everyPosition), first, last))
                    << rule << " from " << isoOf(start.details.start.day) << " over " << isoOf(first);
            }
}

// 初一 and 十五 of every lunar month, leap months included, and the month's last day.
TEST(Expansion, LunarMonthlyRules) {
    // lunar 2023: 闰二月 from 2023-03-22 to 2023-04-19
    Event event = withRule(allDayEvent(day(2023, 1, 22)), "RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=1,15");
    EXPECT_EQ(startDays(event, day(2023, 3, 1), day(2023, 4, 30)),
              (std::vector<std::string>{"2023-03-06", "2023-03-22", "2023-04-05", "2023-04-20"}));
    Event every = withRule(allDayEvent(day(2023, 1, 22)), "RSCALE=CHINESE;FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=1");
    EXPECT_EQ(startDays(every, day(2023, 1, 1), day(2024, 12, 31)),
              (std::vector<std::string>{"2023-01-22", "2024-01-11", "2024-12-31"}));  // 闰二月 counts
}

TEST(Expansion, ExceptionsCancelAndMove) {
    Event event = withRule(timedEvent(day(2024, 3, 4), 9 * 60, 30), "FREQ=WEEKLY;COUNT=4");
    event.excluded = {{day(2024, 3, 11), 9 * 60}};
    MovedOccurrence moved;
    moved.recurrenceId = {day(2024, 3, 18), 9 * 60};
    moved.details = event.details;
    moved.details.title = "moved";
    moved.details.start = {day(2024, 3, 19), 14 * 60};
    moved.details.end = {day(2024, 3, 19), 15 * 60};
    event.moved = {moved};
    std::vector<Occurrence> found = occurrences(event, day(2024, 3, 1), day(2024, 3, 31));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(isoOf(found[0].start.day), "2024-03-04");
    EXPECT_EQ(isoOf(found[1].start.day), "2024-03-19");
    EXPECT_EQ(found[1].details->title, "moved");
    EXPECT_EQ(found[1].recurrenceId, moved.recurrenceId);
    EXPECT_EQ(isoOf(found[2].start.day), "2024-03-25");
    EXPECT_EQ(found[2].end, (DateTime{day(2024, 3, 25), 9 * 60 + 30}));

    event.moved[0].details.keptLines = {"STATUS:CANCELLED"};  // cancelled, not moved
    EXPECT_EQ(startDays(event, day(2024, 3, 1), day(2024, 3, 31)), (std::vector<std::string>{"2024-03-04", "2024-03-25"}));
}

// An occurrence that begins before the range and lasts into it is on the range's days.
TEST(Expansion, OccurrencesCoverTheirDays) {
    Event trip = allDayEvent(day(2024, 2, 8));
    trip.details.end = {day(2024, 2, 12), 0};  // 8th to 11th
    EXPECT_EQ(startDays(trip, day(2024, 2, 11), day(2024, 2, 11)), (std::vector<std::string>{"2024-02-08"}));
    EXPECT_TRUE(startDays(trip, day(2024, 2, 12), day(2024, 2, 12)).empty());
    Event night = timedEvent(day(2024, 2, 9), 22 * 60, 4 * 60);  // to 02:00 the next day
    night = withRule(night, "FREQ=DAILY;COUNT=2");
    EXPECT_EQ(startDays(night, day(2024, 2, 11), day(2024, 2, 11)), (std::vector<std::string>{"2024-02-10"}));
    Event midnight = timedEvent(day(2024, 2, 9), 22 * 60, 2 * 60);  // ends at 00:00
    EXPECT_TRUE(startDays(midnight, day(2024, 2, 10), day(2024, 2, 10)).empty());
}
