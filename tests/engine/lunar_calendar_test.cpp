#include "engine/lunar_calendar.h"

#include "engine/clsDate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace lunar_calendar;

namespace {

std::string isoOf(std::optional<int64_t> n) {
    if (!n)
        return "none";
    calendar_days::Ymd d = calendar_days::fromDayNumber(*n);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

}  // namespace

// Days as lunar-javascript 1.7.7 gives them.
TEST(LunarCalendar, ResolvesEachSkipChoice) {
    struct Case {
        LunarDate date;
        Skip skip;
        const char* expected;
    } cases[] = {
        {{2023, 2, true, 15}, Skip::Omit, "2023-04-05"},      // an existing leap month
        {{2023, 4, true, 1}, Skip::Omit, "none"},             // 2023 has 闰二月 only
        {{2023, 4, true, 1}, Skip::Backward, "2023-05-19"},   // 四月初一
        {{2023, 4, true, 1}, Skip::Forward, "2023-06-18"},    // 五月初一
        {{1982, 4, false, 30}, Skip::Forward, "1982-05-23"},  // 四月 has 29 days: 闰四月初一
        {{1982, 4, false, 30}, Skip::Backward, "1982-05-22"}, // 四月廿九
        {{1982, 4, false, 30}, Skip::Omit, "none"},
        {{1952, 4, true, 30}, Skip::Forward, "1952-06-22"},   // 五月 has 29 days: 闰五月初一
        {{2026, 12, false, 30}, Skip::Backward, "2027-02-05"},  // 腊月廿九, 除夕 of 2026
        {{1987, 7, false, 7}, Skip::Omit, "1987-08-30"},      // 七夕, after 闰六月
        {{2049, 12, false, 30}, Skip::Forward, "2050-01-23"}, // 正月初一 of 2050
        {{2100, 12, false, 30}, Skip::Forward, "none"},       // past the tables
        {{1899, 1, false, 1}, Skip::Forward, "none"},
        {{2024, 13, false, 1}, Skip::Forward, "none"},
        {{2024, 1, false, 0}, Skip::Forward, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isoOf(resolve(c.date, c.skip)), c.expected)
            << c.date.year << (c.date.leap ? " 闰" : " ") << c.date.month << "-" << c.date.day
            << " skip " << static_cast<int>(c.skip);
}

TEST(LunarCalendar, LeapFourthMonthFirstDaysOfFiftyToFortyNine) {
    std::vector<std::string> days;
    for (int32_t y = 1950; y <= 2049; ++y)
        if (auto n = resolve({y, 4, true, 1}, Skip::Omit))
            days.push_back(isoOf(n));
    EXPECT_EQ(days, (std::vector<std::string>{"1963-05-23", "1974-05-22", "1982-05-23", "2001-05-23",
                                              "2012-05-21", "2020-05-23"}));
}

// Every day of the tables: the exact conversion agrees with clsDate both ways, and the
// months it walks have the lengths and leap months it reports.
TEST(LunarCalendar, AgreesWithTheEngineOnEveryDay) {
    clsDate date;
    for (int64_t n = clsDate::kFirstLunarDay; n <= clsDate::kLastLunarDay; ++n) {
        calendar_days::Ymd ymd = calendar_days::fromDayNumber(n);
        date.sInitDate(ymd.year, ymd.month, ymd.day);
        LunarDate expected{date.lYear(), date.lMonth(), date.IsLeap(), date.lDay()};
        std::optional<LunarDate> lunar = lunarDateOf(n);
        ASSERT_TRUE(lunar) << n;
        ASSERT_EQ(*lunar, expected) << n;
        ASSERT_EQ(dayNumberOf(expected), n) << n;
        ASSERT_LE(expected.day, monthLength(expected.year, expected.month, expected.leap));
    }
    EXPECT_FALSE(lunarDateOf(clsDate::kFirstLunarDay - 1));
    EXPECT_FALSE(lunarDateOf(clsDate::kLastLunarDay + 1));
}

TEST(LunarCalendar, MonthsOfAYear) {
    EXPECT_EQ(leapMonth(2023), 2);
    EXPECT_EQ(leapMonth(2024), 0);
    EXPECT_EQ(leapMonth(kLastYear + 1), 0);
    EXPECT_EQ(monthLength(2023, 2, true), 29);
    EXPECT_EQ(monthLength(2023, 3, true), 0);  // no 闰三月 in 2023
    EXPECT_EQ(monthLength(2024, 0, false), 0);
    EXPECT_EQ(dayNumberOf({2023, 2, true, 30}), std::nullopt);  // 闰二月 has 29 days
}
