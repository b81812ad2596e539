#include "engine/solar_term_table.h"
#include "engine/tables.h"
#include "internals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CALENDAR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CALENDAR_TEST_ASAN 1
#endif
#endif

using I = clsDateInternals;

TEST(Tables, YearLengthsFollowTheMonthBits) {
    for (int32_t y = 1900; y <= 2049; ++y) {
        const uint32_t info = static_cast<uint32_t>(calendar_tables::LunarYearInfo[y - 1900]);
        int32_t expected = 348 + std::popcount(info & 0xFFF0u);
        if (info & 0xF)
            expected += (info & 0x10000) ? 30 : 29;
        EXPECT_EQ(I::lYearLength(y), expected) << y;
        EXPECT_GE(I::lYearLength(y), 353) << y;
        EXPECT_LE(I::lYearLength(y), 385) << y;
        EXPECT_EQ(info & 0xFFEE0000u, 0u) << y;  // bits 17-19 and 21-31 clear
        EXPECT_EQ(info & 0x100000u, 0x100000u) << y;
        if ((info & 0xF) == 0) {
            EXPECT_EQ(info & 0x10000u, 0u) << y;  // no leap month, no leap length
        }
    }
}

TEST(Tables, LeapMonthsOfTheCorrectedTable) {
    int leapYears = 0, thirtyDayLeaps = 0;
    for (int32_t y = 1900; y <= 2049; ++y) {
        int32_t leap = I::lLeapMonth(y);
        if (leap == 0)
            continue;
        ++leapYears;
        EXPECT_GE(leap, 2) << y;
        EXPECT_LE(leap, 11) << y;
        if (I::lLeapLength(y) == 30)
            ++thirtyDayLeaps;
    }
    EXPECT_EQ(leapYears, 55);
    EXPECT_EQ(thirtyDayLeaps, 15);  // the fourteen of the old table and 1933
    EXPECT_EQ(I::lLeapMonth(2033), 11);
    EXPECT_EQ(I::lLeapLength(1933), 30);
}

TEST(Tables, ReadersAtTheirLimits) {
    EXPECT_EQ(I::lMonthLength(1900, 2), 30);
    EXPECT_EQ(I::lMonthLength(1900, 1), 29);
    EXPECT_EQ(I::lLeapMonth(1900), 8);
    EXPECT_EQ(I::lLeapLength(1900), 29);
    EXPECT_EQ(I::lYearLength(1900), 384);
    EXPECT_EQ(I::lLeapLength(1901), 0);
    EXPECT_EQ(I::lYearLength(1901), 354);
    EXPECT_EQ(I::lYearLength(2049), 355);
    EXPECT_EQ(I::lLeapMonth(2049), 0);
    // 2050 exists and reads as zero: twelve 29-day months, no leap month.
    EXPECT_EQ(I::lYearLength(2050), 0);
    EXPECT_EQ(I::lLeapMonth(2050), 0);
    EXPECT_EQ(I::lMonthLength(2050, 1), 29);
    EXPECT_THROW(I::lYearLength(2051), std::out_of_range);
    EXPECT_THROW(I::lYearLength(1899), std::out_of_range);
    EXPECT_THROW(I::lMonthLength(1899, 1), std::out_of_range);
    EXPECT_THROW(I::lLeapMonth(2051), std::out_of_range);
    EXPECT_THROW(I::lLeapLength(1899), std::out_of_range);
}

TEST(Tables, TestBit) {
    EXPECT_TRUE(I::TestBit(0x104BD8, 14));
    EXPECT_FALSE(I::TestBit(0x104BD8, 15));
    for (int32_t v : {0, 1, -1, INT32_MIN, INT32_MAX, 0x104BD8}) {
        EXPECT_FALSE(I::TestBit(v, -1)) << v;
        EXPECT_FALSE(I::TestBit(v, 32)) << v;
        EXPECT_EQ(I::TestBit(v, 31), v < 0) << v;
        EXPECT_EQ(I::TestBit(v, 0), (v & 1) != 0) << v;
    }
    EXPECT_EQ(calendar_tables::BitMask[0], 1);
    EXPECT_EQ(calendar_tables::BitMask[30], 0x40000000);
    EXPECT_EQ(static_cast<uint32_t>(calendar_tables::BitMask[31]), 0x80000000u);
}

TEST(Tables, FestivalTables) {
    EXPECT_EQ(calendar_tables::SolarFestivals.size(), 66u);
    EXPECT_EQ(calendar_tables::LunarFestivals.size(), 9u);
    EXPECT_EQ(calendar_tables::WeekFestivals.size(), 8u);
    const auto& first = calendar_tables::SolarFestivals[0];
    EXPECT_EQ(first.HolidayMonth, 1);
    EXPECT_EQ(first.HolidayDay, 1);
    EXPECT_EQ(first.HolidayFlag, 1);
    EXPECT_EQ(first.HolidayName, "元旦");
    for (const auto& row : calendar_tables::SolarFestivals) {
        EXPECT_FALSE(row.HolidayName.empty());
        EXPECT_GE(row.HolidayMonth, 1);
        EXPECT_LE(row.HolidayMonth, 12);
    }
}

// Each span of years belongs to a name of its row and runs forwards.
TEST(Tables, FestivalYearsFitTheirNames) {
    auto check = [](const auto& rows) {
        for (const auto& row : rows) {
            const std::size_t names =
                1 + static_cast<std::size_t>(std::count(row.HolidayName.begin(), row.HolidayName.end(), ' '));
            for (std::size_t i = 0; i < std::size(row.Years); ++i) {
                const auto& years = row.Years[i];
                if (i >= names) {
                    EXPECT_TRUE(years.first == 0 && years.last == 0) << row.HolidayName << " span " << i;
                    continue;
                }
                EXPECT_TRUE(years.first == 0 || (years.first >= 1800 && years.first <= 2050)) << row.HolidayName;
                EXPECT_TRUE(years.last == 0 || years.last >= years.first) << row.HolidayName;
            }
        }
    };
    check(calendar_tables::SolarFestivals);
    check(calendar_tables::LunarFestivals);
    check(calendar_tables::WeekFestivals);
}

namespace {
// The element just past a table's end, read at run time so the compiler cannot see it.
template <typename T, std::size_t N>
const T& pastTheEnd(const std::array<T, N>& table) {
    volatile std::size_t index = N;
    return table.data()[index];
}
}  // namespace

// Under AddressSanitizer a read just past a table is reported, so an off-by-one in a
// table reader fails the sanitizer runs and the fuzzer instead of quietly reading the
// neighbouring table. Every file that includes the tables gets them the same way.
TEST(TablesDeathTest, ReadPastTheEndIsReported) {
#ifndef CALENDAR_TEST_ASAN
    GTEST_SKIP() << "only an AddressSanitizer build can see the read";
#else
    namespace t = calendar_tables;
    const std::vector<std::pair<const char*, std::function<long()>>> reads = {
        {"LunarYearInfo", [] { return long{pastTheEnd(t::LunarYearInfo)}; }},
        {"LunarYearDays", [] { return long{pastTheEnd(t::LunarYearDays)}; }},
        {"LunarYearStart", [] { return long{pastTheEnd(t::LunarYearStart)}; }},
        {"SolarTermOffsets", [] { return long{pastTheEnd(t::SolarTermOffsets)}; }},
        {"SolarTermMinutes", [] { return long{pastTheEnd(t::SolarTermMinutes)}; }},
        {"BitMask", [] { return long{pastTheEnd(t::BitMask)}; }},
        {"Gan", [] { return static_cast<long>(pastTheEnd(t::Gan).size()); }},
        {"LunarMonthNames",
         [] { return static_cast<long>(pastTheEnd(t::LunarMonthNames).size()); }},
        {"SolarFestivals", [] { return long{pastTheEnd(t::SolarFestivals).HolidayMonth}; }},
        {"WeekFestivals", [] { return long{pastTheEnd(t::WeekFestivals).HolidayMonth}; }},
    };
    for (const auto& [name, read] : reads) {
        EXPECT_DEATH(
            {
                volatile long sink = read();
                (void)sink;
            },
            "global-buffer-overflow")
            << name;
    }
#endif
}
