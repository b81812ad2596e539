#include "internals.h"

#include "engine/lunar_calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <optional>
#include <string>
#include <tuple>

namespace {

struct Lunar {
    int32_t year, month, day;
    bool leap;
    // The leap flag has to take part in equality: 2023 has a regular 2-1 on 2023-2-20 and a leap
    // 2-1 on 2023-3-22, alike in the other three fields.
    bool operator==(const Lunar&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup, so it must stay in Lunar's
// namespace. A failure then prints 2023-闰2-1 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Lunar& l) {
    return os << l.year << "-" << (l.leap ? "闰" : "") << l.month << "-" << l.day;
}

Lunar lunarOf(const clsDate& d) { return {d.lYear(), d.lMonth(), d.lDay(), d.IsLeap()}; }

// Starts from a new object on each call, so a case cannot pass on fields left behind by an earlier
// one.
Lunar convert(int32_t y, int32_t m, int32_t d) {
    clsDate date;
    date.sInitDate(y, m, d);
    return lunarOf(date);
}

using std::chrono::sys_days;
using std::chrono::year_month_day;
// Day 0 of the day numbers. 1900-1-31 lies 32 days later, the value FirstDayOfTheRange expects.
constexpr sys_days kDay0 = sys_days{std::chrono::year{1899} / 12 / 30};

// Relies on <chrono> alone, so the sweep's solar dates do not come from the engine's own day
// arithmetic.
year_month_day ymdOf(int64_t dayNumber) { return year_month_day{kDay0 + std::chrono::days{dayNumber}}; }

}  // namespace

// Many rows come in pairs around a border. 2023-3-21 closes the regular second month as 2-30, and
// 2023-3-22 opens the leap one as 2-1. Days before the lunar new year still carry the previous
// lunar year, as 2024-1-15 does with 2023-12-5.
TEST(SolarToLunar, WorkedExamples) {
    struct Case {
        int y, m, d;
        Lunar lunar;
    } cases[] = {
        {1900, 1, 31, {1900, 1, 1, false}},   {1901, 1, 1, {1900, 11, 11, false}},
        {2023, 3, 21, {2023, 2, 30, false}},  {2023, 3, 22, {2023, 2, 1, true}},
        {2023, 4, 19, {2023, 2, 29, true}},   {2023, 4, 20, {2023, 3, 1, false}},
        {2024, 2, 9, {2023, 12, 30, false}},  {2024, 2, 10, {2024, 1, 1, false}},
        {2049, 12, 31, {2049, 12, 7, false}}, {2050, 1, 22, {2049, 12, 29, false}},
        {2050, 1, 23, {2050, 1, 1, false}},   {2100, 12, 31, {2100, 12, 1, false}},
        {2101, 1, 28, {2100, 12, 29, false}}, {2100, 2, 9, {2100, 1, 1, false}},
        {2020, 5, 24, {2020, 4, 2, true}},    {2024, 1, 15, {2023, 12, 5, false}},
        // The six years whose records were corrected against the observatory's tables.
        {2033, 8, 25, {2033, 8, 1, false}},   {2033, 12, 22, {2033, 11, 1, true}},
        {2034, 1, 20, {2033, 12, 1, false}},  {1996, 7, 15, {1996, 5, 30, false}},
        {1954, 11, 25, {1954, 11, 1, false}}, {1956, 12, 2, {1956, 11, 1, false}},
        {1978, 9, 2, {1978, 7, 30, false}},   {1933, 7, 22, {1933, 5, 30, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.y, c.m, c.d), c.lunar) << c.y << "-" << c.m << "-" << c.d;
}

TEST(SolarToLunar, FirstDayOfTheRange) {
    clsDate d;
    d.sInitDate(1900, 1, 31);
    EXPECT_EQ(clsDateInternals::sDate(d), 32.0);
    // The weekday follows from the day number: day 0 is a Saturday, counted as 7, and 32 leaves 4
    // modulo 7, which is Wednesday when Sunday is 1.
    EXPECT_EQ(d.sWeekDay(), 4);
}

TEST(SolarToLunar, NewObjectReadsZero) {
    clsDate d;
    EXPECT_EQ(d.sYear(), 0);
    EXPECT_EQ(d.sMonth(), 0);
    EXPECT_EQ(d.sDay(), 0);
    EXPECT_EQ(d.lYear(), 0);
    EXPECT_EQ(d.lMonth(), 0);
    EXPECT_EQ(d.lDay(), 0);
    EXPECT_FALSE(d.IsLeap());
    EXPECT_EQ(d.sWeekDay(), 7);  // day 0 was a Saturday
    // All-zero fields are not a lunar date, so lValid tells an unset object from a converted one.
    EXPECT_FALSE(d.lValid());
}

// The solar getters return the raw arguments, while the day number and the lunar fields use the
// carried date. After (2024, 1, 32) sMonth and sDay still read 1 and 32, yet the lunar date is
// that of 2024-2-1.
TEST(SolarToLunar, ArgumentsCarryButAreStoredAsGiven) {
    clsDate d;
    d.sInitDate(2024, 1, 32);
    EXPECT_EQ(d.sMonth(), 1);
    EXPECT_EQ(d.sDay(), 32);
    EXPECT_EQ(lunarOf(d), (Lunar{2023, 12, 22, false}));
    clsDate feb;
    feb.sInitDate(2024, 2, 1);
    EXPECT_EQ(clsDateInternals::sDate(d), clsDateInternals::sDate(feb));

    // Months carry into years and days into months, both ways. Month 0 is December of the year
    // before and day 0 the last day of the month before, so (2024, 3, 0) is 2024-2-29 but (2023,
    // 3, 0) is 2023-2-28.
    struct Carry {
        int y, m, d, ey, em, ed;
    } carries[] = {
        {2024, 13, 1, 2025, 1, 1}, {2024, 0, 1, 2023, 12, 1},  {2024, 3, 0, 2024, 2, 29},
        {2023, 3, 0, 2023, 2, 28}, {2024, 1, -30, 2023, 12, 1}, {2000, 25, 1, 2002, 1, 1},
        {2000, -11, 1, 1999, 1, 1},
    };
    for (const Carry& c : carries) {
        clsDate a, b;
        a.sInitDate(c.y, c.m, c.d);
        b.sInitDate(c.ey, c.em, c.ed);
        // Compares day numbers because the solar getters of a and b differ by design: each keeps
        // its own arguments.
        EXPECT_EQ(clsDateInternals::sDate(a), clsDateInternals::sDate(b)) << c.y << "/" << c.m << "/" << c.d;
        EXPECT_EQ(lunarOf(a), lunarOf(b));
    }
}

// There are two kinds of failure. An argument outside the signed 16-bit range raises
// overflow_error, and a carried date outside the years 100 to 9999 raises out_of_range. Either
// must be raised before a field is stored.
TEST(SolarToLunar, ErrorsLeaveTheObjectAlone) {
    clsDate d;
    d.sInitDate(2024, 2, 10);
    const Lunar before = lunarOf(d);
    EXPECT_THROW(d.sInitDate(32768, 1, 1), std::overflow_error);
    EXPECT_THROW(d.sInitDate(2024, -32769, 1), std::overflow_error);
    EXPECT_THROW(d.sInitDate(2024, 1, 40000), std::overflow_error);
    EXPECT_THROW(d.sInitDate(99, 12, 31), std::out_of_range);
    EXPECT_THROW(d.sInitDate(10000, 1, 1), std::out_of_range);
    // Each argument is acceptable by itself; the date fails because the extra day carries into
    // year 10000.
    EXPECT_THROW(d.sInitDate(9999, 12, 32), std::out_of_range);
    EXPECT_EQ(lunarOf(d), before);
    EXPECT_EQ(d.sYear(), 2024);
    EXPECT_EQ(d.sDay(), 10);
    EXPECT_NO_THROW(d.sInitDate(100, 1, 1));
    EXPECT_NO_THROW(d.sInitDate(9999, 12, 31));
    EXPECT_NO_THROW(d.sInitDate(12000, -32768, 32767));  // carried back into year 9269
}

TEST(SolarToLunar, OutsideTheTables) {
    clsDate d;
    d.sInitDate(1900, 1, 30);  // the day before lunar 1900-1-1
    // The tables start at 1900-1-1, so the day before reads as day 0 of that month and not as a
    // day of lunar 1899. Callers have to ask lValid before they use the lunar fields.
    EXPECT_EQ(lunarOf(d), (Lunar{1900, 1, 0, false}));
    EXPECT_FALSE(d.lValid());
    d.sInitDate(1800, 6, 1);
    EXPECT_EQ(d.lYear(), 1900);
    EXPECT_LE(d.lDay(), 0);
    EXPECT_FALSE(d.lValid());
    // Past the tables: the 354 days of lunar 2100 added back, then twelve 29-day months of
    // the zero record of 2101.
    d.sInitDate(2101, 1, 29);
    EXPECT_EQ(lunarOf(d), (Lunar{2101, 13, 36, false}));
    EXPECT_FALSE(d.lValid());
    // The same object is used again on purpose: a date inside the tables must make it valid after
    // one that was not.
    d.sInitDate(2101, 1, 28);
    EXPECT_TRUE(d.lValid());
}

// Every day of the tables: the lunar date is well formed, advances one day at a time,
// turns back into the same day, and agrees with an independent library's month starts.
TEST(SolarToLunar, EveryDayOfTheRange) {
    std::ifstream file(std::string(CALENDAR_TEST_DATA) + "/lunar-months.txt");
    ASSERT_TRUE(file) << "missing lunar-months.txt";
    std::map<int64_t, Lunar> monthStarts;  // day number -> first day of a lunar month
    std::string line;
    while (std::getline(file, line)) {
        int y, m, d, ly, lm, leap;
        // A line holds the solar date of a month's first day, then the lunar year, the month and a
        // leap flag of 0 or 1.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d-%d-%d %d %d %d", &y, &m, &d, &ly, &lm, &leap), 6) << line;
        auto n = (sys_days{std::chrono::year{y} / m / d} - kDay0).count();
        monthStarts[n] = {ly, lm, 1, leap != 0};
    }
    ASSERT_EQ(monthStarts.size(), 2486u);  // 201 years of 12 months and 74 leap months

    clsDate d, back;
    // Starts at zero, so the first day of the loop must be a month start in the file. Otherwise
    // the increment would give 0-0-1 and the comparison would fail.
    Lunar expected{};
    int64_t checked = 0;
    // Both ends are included: day 32 (1900-1-31) to day 73443 (2101-1-28) makes the 73412 days
    // checked at the end.
    for (int64_t n = clsDate::kFirstLunarDay; n <= clsDate::kLastLunarDay; ++n) {
        const year_month_day ymd = ymdOf(n);
        d.sInitDate(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                    static_cast<unsigned>(ymd.day()));
        // The file gives only first days, so the days between are counted up here. A month that
        // the engine makes too long or too short shows at the next start.
        if (auto start = monthStarts.find(n); start != monthStarts.end())
            expected = start->second;
        else
            ++expected.day;
        const Lunar got = lunarOf(d);
        ASSERT_EQ(got, expected) << static_cast<int>(ymd.year()) << "-" << static_cast<unsigned>(ymd.month())
                                 << "-" << static_cast<unsigned>(ymd.day());
        ASSERT_TRUE(d.lValid());
        ASSERT_GE(got.month, 1);
        ASSERT_LE(got.month, 12);
        ASSERT_GE(got.day, 1);
        ASSERT_LE(got.day, 30);

        // Both objects live through the whole sweep, so each call must overwrite what the last one
        // left, the leap flag included.
        back.lInitDate(got.year, got.month, got.day, got.leap);
        ASSERT_EQ(clsDateInternals::sDate(back), static_cast<double>(n)) << got;
        ASSERT_EQ(lunarOf(back), got);
        ASSERT_EQ(back.sYear(), static_cast<int>(ymd.year()));
        ASSERT_EQ(back.sMonth(), static_cast<int>(static_cast<unsigned>(ymd.month())));
        ASSERT_EQ(back.sDay(), static_cast<int>(static_cast<unsigned>(ymd.day())));
        ++checked;
    }
    EXPECT_EQ(checked, 73412);
}

TEST(LunarToSolar, Cases) {
    struct Case {
        int ly, lm, ld;
        bool leapFlag;
        int y, m, d;
        bool isLeap;
    } cases[] = {
        {1900, 1, 1, false, 1900, 1, 31, false},  {2023, 2, 1, true, 2023, 3, 22, true},
        {2023, 2, 1, false, 2023, 2, 20, false},  {2023, 3, 1, true, 2023, 4, 20, false},
        {2024, 1, 1, true, 2024, 2, 10, false},   {1900, 8, 1, true, 1900, 9, 24, true},
        {1900, 8, 29, true, 1900, 10, 22, true},  {1900, 9, 1, false, 1900, 10, 23, false},
        {2023, 1, 30, false, 2023, 2, 20, false}, {2033, 11, 1, true, 2033, 12, 22, true},
        {2049, 12, 29, false, 2050, 1, 22, false}, {2050, 1, 1, false, 2050, 1, 23, false},
        {2100, 12, 29, false, 2101, 1, 28, false},
        // A leap flag only picks a year's real leap month: 2024 has none, and month 0
        // must not match the "no leap month" of the table.
        {2024, 0, 1, true, 2024, 2, 10, false},   {2023, 0, 1, true, 2023, 1, 22, false},
        {2033, 7, 1, true, 2033, 7, 26, false},
    };
    for (const Case& c : cases) {
        clsDate d;
        d.lInitDate(c.ly, c.lm, c.ld, c.leapFlag);
        EXPECT_EQ(d.sYear(), c.y) << c.ly << "-" << c.lm << "-" << c.ld;
        EXPECT_EQ(d.sMonth(), c.m) << c.ly << "-" << c.lm << "-" << c.ld;
        EXPECT_EQ(d.sDay(), c.d) << c.ly << "-" << c.lm << "-" << c.ld;
        EXPECT_EQ(d.IsLeap(), c.isLeap) << c.ly << "-" << c.lm << "-" << c.ld;
        // The lunar fields keep the arguments, even a day past the month's end.
        EXPECT_EQ(d.lYear(), c.ly);
        EXPECT_EQ(d.lMonth(), c.lm);
        EXPECT_EQ(d.lDay(), c.ld);
    }
}

TEST(LunarToSolar, BadYearChangesNothing) {
    clsDate d;
    d.sInitDate(2024, 5, 1);
    EXPECT_THROW(d.lInitDate(1899, 1, 1, false), std::out_of_range);
    EXPECT_THROW(d.lInitDate(2102, 1, 1, false), std::out_of_range);
    EXPECT_THROW(d.lInitDate(2101, 1, 1, false), std::out_of_range);
    EXPECT_EQ(lunarOf(d), (Lunar{2024, 3, 23, false}));
    EXPECT_EQ(d.sMonth(), 5);
    EXPECT_EQ(d.sDay(), 1);
}

TEST(LunarToSolar, AbsurdMonthsAndDaysFailFastOrCarry) {
    clsDate d;
    d.lInitDate(2024, 1, 31, false);  // one day past a 30-day first month... carries on
    EXPECT_EQ(d.lDay(), 31);
    // The largest int32_t as month or day must end in out_of_range, not in a wrapped sum or a walk
    // over two billion months.
    EXPECT_THROW(d.lInitDate(2024, std::numeric_limits<int32_t>::max(), 1, false), std::out_of_range);
    EXPECT_THROW(d.lInitDate(2024, 1, std::numeric_limits<int32_t>::max(), false), std::out_of_range);
    // A valid call after the two failures shows that the object can still be used.
    d.lInitDate(2024, 1, 1, false);
    EXPECT_EQ(d.sMonth(), 2);
    EXPECT_EQ(d.sDay(), 10);
}

// The tables end with lunar 2100-12-29 (2101-01-28): a date that would lie past it, or
// before 1900-01-31, is refused rather than labelled with a lunar date nobody keeps.
TEST(LunarToSolar, RefusesDaysOutsideTheTables) {
    struct Case {
        int ly, lm, ld;
        bool leapFlag;
    } refused[] = {
        {2101, 1, 1, false},   {2101, 6, 1, false},   {2101, 12, 30, false},
        {2101, 1, 0, false},   // would carry back to 2101-01-28, but 2101 has no months
        {2100, 12, 30, false},  // that 腊月 has 29 days: 2101-01-29 is not in the tables
        {2100, 12, 31, false}, {2100, 13, 1, false},  {1900, 1, 0, false},
        {1900, 1, -3, false},  {2100, 12, 29 + 366, false},
    };
    for (const Case& c : refused) {
        clsDate fresh;
        EXPECT_THROW(fresh.lInitDate(c.ly, c.lm, c.ld, c.leapFlag), std::out_of_range)
            << c.ly << "-" << c.lm << "-" << c.ld;
        EXPECT_FALSE(fresh.lValid());
        EXPECT_EQ(fresh.sYear(), 0);

        clsDate set;
        set.sInitDate(2024, 5, 1);
        EXPECT_THROW(set.lInitDate(c.ly, c.lm, c.ld, c.leapFlag), std::out_of_range);
        EXPECT_EQ(lunarOf(set), (Lunar{2024, 3, 23, false}));
        EXPECT_EQ(set.sMonth(), 5);
        EXPECT_EQ(set.sDay(), 1);
    }
    // The last and first days themselves, and a carry that stays inside the tables.
    clsDate d;
    d.lInitDate(2100, 12, 29, false);
    EXPECT_EQ(clsDateInternals::sDate(d), double{clsDate::kLastLunarDay});
    d.lInitDate(1900, 1, 1, false);
    EXPECT_EQ(clsDateInternals::sDate(d), double{clsDate::kFirstLunarDay});
    d.lInitDate(1953, 12, 30, false);  // a 29-day 腊月: the day carries into 1954
    EXPECT_EQ(d.sYear(), 1954);
    EXPECT_EQ(d.sMonth(), 2);
    EXPECT_EQ(d.sDay(), 3);
    EXPECT_EQ(d.lDay(), 30);
}

// Every lunar year, month (leap or not, and one past each end) and day (one past each end)
// of 1899..2102: lInitDate either refuses it, or gives a day of the tables, the very day
// an independent library's month starts name, whose own lunar date is a real one.
TEST(LunarToSolar, EveryCombinationStaysInsideTheTables) {
    std::ifstream file(std::string(CALENDAR_TEST_DATA) + "/lunar-months.txt");
    ASSERT_TRUE(file) << "missing lunar-months.txt";
    std::map<std::tuple<int, int, bool>, int64_t> monthStart;  // (year, month, leap) -> day
    std::string line;
    while (std::getline(file, line)) {
        int y, m, d, ly, lm, leap;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d-%d-%d %d %d %d", &y, &m, &d, &ly, &lm, &leap), 6) << line;
        monthStart[{ly, lm, leap != 0}] = (sys_days{std::chrono::year{y} / m / d} - kDay0).count();
    }
    // The day after the last month of the tables, for the carry out of 2100's 腊月.
    const int64_t afterTables = clsDate::kLastLunarDay + 1;

    int64_t accepted = 0, refused = 0;
    for (int y = 1899; y <= 2102; ++y) {
        for (int m = 0; m <= 13; ++m) {
            for (int leapFlag = 0; leapFlag <= 1; ++leapFlag) {
                for (int day = 0; day <= 31; ++day) {
                    // The expected day, from the independent month starts, when it is known.
                    std::optional<int64_t> expected;
                    const bool leap = leapFlag && monthStart.count({y, m, true});
                    if (auto start = monthStart.find({y, m, leap}); start != monthStart.end())
                        expected = start->second + day - 1;
                    // The exact-date functions name no day outside the tables either.
                    const lunar_calendar::LunarDate asked{y, m, leapFlag != 0, day};
                    for (const auto found :
                         {lunar_calendar::dayNumberOf(asked),
                          lunar_calendar::resolve(asked, lunar_calendar::Skip::Omit),
                          lunar_calendar::resolve(asked, lunar_calendar::Skip::Backward),
                          lunar_calendar::resolve(asked, lunar_calendar::Skip::Forward)}) {
                        if (found) {
                            ASSERT_GE(*found, clsDate::kFirstLunarDay) << y << "-" << m << "-" << day;
                            ASSERT_LE(*found, clsDate::kLastLunarDay) << y << "-" << m << "-" << day;
                        }
                    }
                    clsDate d;
                    try {
                        d.lInitDate(y, m, day, leapFlag != 0);
                    } catch (const std::out_of_range&) {
                        ++refused;
                        ASSERT_FALSE(d.lValid()) << y << "-" << m << "-" << day;
                        ASSERT_FALSE(expected && *expected >= clsDate::kFirstLunarDay &&
                                     *expected <= clsDate::kLastLunarDay)
                            << "refused a day of the tables: " << y << "-" << m << "-" << day;
                        continue;
                    }
                    ++accepted;
                    const int64_t n = static_cast<int64_t>(clsDateInternals::sDate(d));
                    ASSERT_GE(n, clsDate::kFirstLunarDay) << y << "-" << m << "-" << day;
                    ASSERT_LT(n, afterTables) << y << "-" << m << "-" << day;
                    ASSERT_GE(y, 1900);
                    ASSERT_LE(y, 2100);
                    if (expected) {
                        ASSERT_EQ(n, *expected) << y << "-" << m << (leap ? " leap" : "") << "-" << day;
                    }
                    ASSERT_EQ(d.IsLeap(), leap) << y << "-" << m << "-" << day;
                    ASSERT_EQ(d.lValid(), m >= 1 && m <= 12 && day >= 1 && day <= 30)
                        << y << "-" << m << "-" << day;
                    clsDate real;
                    real.sInitDate(d.sYear(), d.sMonth(), d.sDay());
                    ASSERT_TRUE(real.lValid()) << y << "-" << m << "-" << day;
                    if (expected && day >= 1 && day <= 29) {
                        ASSERT_EQ(lunarOf(real), lunarOf(d)) << y << "-" << m << "-" << day;
                    }
                }
            }
        }
    }
    // 2100's 腊月 and 1900's 正月 lose the days past their ends; 1899, 2101, 2102 all.
    EXPECT_GT(refused, 3 * 14 * 2 * 32);
    EXPECT_GT(accepted, 201 * 12 * 2 * 29);
}
