// The Gregorian month lengths of the engine's day arithmetic, which the window's moves use.
#include "engine/calendar_days.h"

#include <gtest/gtest.h>

namespace {

struct MonthCase {
    int32_t year, month, days;
};

TEST(DaysInMonth, LeapRuleAndMonthRange) {
    const MonthCase cases[] = {
        {2000, 2, 29},  // a leap century
        {1900, 2, 28},  // not a leap century
        {2100, 2, 28},
        {2024, 2, 29},
        {2023, 2, 28},
        {9999, 2, 28},  // the last year the day numbers hold
        {100, 2, 28},   // and the first
        {2024, 1, 31},
        {2024, 4, 30},
        {2024, 11, 30},
        {2024, 12, 31},
        {2024, 0, 0},   // no such month
        {2024, 13, 0},
        {2024, -1, 0},
    };
    for (const MonthCase& c : cases)
        EXPECT_EQ(calendar_days::daysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// Every month of the day numbers' years ends where the next begins.
TEST(DaysInMonth, AgreesWithTheDayNumbers) {
    for (int32_t y = calendar_days::kFirstYear; y <= calendar_days::kLastYear; ++y)
        for (int32_t m = 1; m <= 12; ++m)
            ASSERT_EQ(calendar_days::daysInMonth(y, m),
                      calendar_days::dayNumber(y, m + 1, 1) - calendar_days::dayNumber(y, m, 1))
                << y << "-" << m;
}

}  // namespace
