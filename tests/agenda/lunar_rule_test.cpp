#include "agenda/Expansion.h"
#include "agenda/RuleText.h"
#include "agenda_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace agenda;
using namespace agenda_test;
using lunar_calendar::Skip;

namespace {

Event lunarYearly(int32_t month, bool leap, int32_t day, Skip skip, int64_t startDay, int32_t interval = 1) {
    Event event = allDayEvent(startDay);
    event.recurrence.kind = Recurrence::Kind::LunarYearly;
    event.recurrence.months = {{month, leap}};
    event.recurrence.days = {day};
    event.recurrence.skip = skip;
    event.recurrence.interval = interval;
    return event;
}

}  // namespace

// The days lunar-javascript 1.7.7 gives; the start is each rule's first occurrence.
TEST(LunarRule, GivesTheDaysOfEachSkipChoice) {
    struct Case {
        const char* what;
        Event event;
        int64_t first, last;
        std::vector<std::string> expected;
    } cases[] = {
        {"闰四月初一 OMIT, born 1963", lunarYearly(4, true, 1, Skip::Omit, day(1963, 5, 23)), day(1950, 1, 1),
         day(2049, 12, 31),
         {"1963-05-23", "1974-05-22", "1982-05-23", "2001-05-23", "2012-05-21", "2020-05-23"}},
        {"闰四月初一 BACKWARD in lunar 2023 (闰二月)", lunarYearly(4, true, 1, Skip::Backward, day(2020, 5, 23)),
         day(2023, 1, 22), day(2024, 2, 9), {"2023-05-19"}},
        {"闰四月初一 FORWARD in lunar 2023", lunarYearly(4, true, 1, Skip::Forward, day(2020, 5, 23)),
         day(2023, 1, 22), day(2024, 2, 9), {"2023-06-18"}},
        {"四月三十 FORWARD in 1982: 闰四月初一", lunarYearly(4, false, 30, Skip::Forward, day(1950, 6, 15)),
         day(1982, 1, 1), day(1982, 12, 31), {"1982-05-23"}},
        {"闰四月三十 FORWARD in 1952: 闰五月初一", lunarYearly(4, true, 30, Skip::Forward, day(1950, 7, 14)),
         day(1952, 1, 1), day(1952, 12, 31), {"1952-06-22"}},
        {"腊月三十 BACKWARD in lunar 2026", lunarYearly(12, false, 30, Skip::Backward, day(2024, 2, 9)),
         day(2027, 1, 1), day(2027, 3, 1), {"2027-02-05"}},
        {"七夕 in 1987 (after 闰六月)", lunarYearly(7, false, 7, Skip::Omit, day(1950, 8, 20)), day(1987, 1, 1),
         day(1987, 12, 31), {"1987-08-30"}},
        {"八月十五 every other year from 1950", lunarYearly(8, false, 15, Skip::Omit, day(1950, 9, 26), 2),
         day(1950, 1, 1), day(1955, 12, 31), {"1950-09-26", "1952-10-03", "1954-09-11"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startDays(c.event, c.first, c.last), c.expected) << c.what;
}

// The occurrence SKIP moved says what it was asked for; one on its own day says nothing.
TEST(LunarRule, NamesTheDateAMovedOccurrenceStandsFor) {
    Event event = lunarYearly(4, true, 1, Skip::Backward, day(2020, 5, 23));
    std::vector<Occurrence> found = occurrences(event, day(2020, 1, 1), day(2023, 12, 31));
    ASSERT_EQ(found.size(), 4u);
    EXPECT_FALSE(found[0].wanted);  // 2020 has 闰四月
    ASSERT_TRUE(found[3].wanted);
    EXPECT_EQ(*found[3].wanted, (lunar_calendar::LunarDate{2023, 4, true, 1}));
}

TEST(LunarRule, StopsAtTheEnginesLastYear) {
    using lunar_calendar::kLastYear;
    Event event = lunarYearly(1, false, 1, Skip::Omit, *lunar_calendar::dayNumberOf({kLastYear - 2, 1, false, 1}));
    event.recurrence.count = 10;  // more than the tables hold
    std::vector<Occurrence> found = occurrences(event, event.details.start.day, calendar_days::kLastDay);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(lunar_calendar::lunarDateOf(found.back().start.day)->year, kLastYear);

    // FORWARD from the last month of the last year would leave the tables: nothing.
    Event december = lunarYearly(12, true, 1, Skip::Forward, event.details.start.day);
    for (const Occurrence& o : occurrences(december, event.details.start.day, calendar_days::kLastDay))
        EXPECT_LE(lunar_calendar::lunarDateOf(o.start.day)->year, kLastYear);
}

TEST(LunarRule, CountAndUntilEndTheRule) {
    Event counted = lunarYearly(8, false, 15, Skip::Omit, day(1950, 9, 26));
    counted.recurrence.count = 3;  // the start is the first
    EXPECT_EQ(startDays(counted, day(1950, 1, 1), day(1960, 1, 1)),
              (std::vector<std::string>{"1950-09-26", "1951-09-15", "1952-10-03"}));
    Event until = counted;
    until.recurrence.count.reset();
    until.recurrence.until = DateTime{day(1952, 10, 3), 0};
    EXPECT_EQ(startDays(until, day(1950, 1, 1), day(1960, 1, 1)), startDays(counted, day(1950, 1, 1), day(1960, 1, 1)));
    // OMIT: years without the day do not count.
    Event leap = lunarYearly(4, true, 1, Skip::Omit, day(1963, 5, 23));
    leap.recurrence.count = 2;
    EXPECT_EQ(startDays(leap, day(1950, 1, 1), day(2049, 12, 31)),
              (std::vector<std::string>{"1963-05-23", "1974-05-22"}));
}

// Every occurrence 1950..2049 of each committed rule, read from its RRULE text, against
// the days tests/oracle/derive-agenda.mjs derived from lunar-javascript.
TEST(LunarRule, AgreesWithTheOracleOnEveryOccurrence) {
    std::ifstream in(CALENDAR_TEST_DATA "/lunar-rules.txt");
    ASSERT_TRUE(in) << "missing test data";
    std::string line;
    int rules = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string text;
        fields >> text;
        std::vector<std::string> expected;
        for (std::string date; fields >> date;)
            expected.push_back(date);
        // Rules with an interval count from their first occurrence; the others start the
        // day before the range, so the range holds the rule's days alone.
        bool interval = text.find("INTERVAL") != std::string::npos;
        Event event = allDayEvent(interval ? day(std::stoi(expected[0].substr(0, 4)), std::stoi(expected[0].substr(5, 2)),
                                                 std::stoi(expected[0].substr(8, 2)))
                                           : day(1949, 12, 31));
        std::string problem;
        std::optional<Recurrence> rule = readRule(text, event.details, &problem);
        ASSERT_TRUE(rule) << text << ": " << problem;
        event.recurrence = *rule;
        EXPECT_EQ(startDays(event, day(1950, 1, 1), day(2049, 12, 31)), expected) << text;
        ++rules;
    }
    EXPECT_GE(rules, 30);  // the file was read whole
}
