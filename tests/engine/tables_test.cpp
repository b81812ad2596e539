#include "engine/solar_term_table.h"
#include "engine/tables.h"
#include "internals.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The readers' own rules at the ends of the table; the values inside it are checked month
// by month against an independent library (SolarToLunar.EveryDayOfTheRange).
TEST(Tables, ReadersAtTheirLimits) {
    EXPECT_EQ(I::lLeapLength(1901), 0);  // no leap month, no leap length
    // 2101 exists and reads as zero: twelve 29-day months, no leap month.
    EXPECT_EQ(I::lYearLength(2100), 354);
    EXPECT_EQ(I::lYearLength(2101), 0);
    EXPECT_EQ(I::lLeapMonth(2101), 0);
    EXPECT_EQ(I::lMonthLength(2101, 1), 29);
    EXPECT_THROW(I::lYearLength(2102), std::out_of_range);
    EXPECT_THROW(I::lYearLength(1899), std::out_of_range);
    EXPECT_THROW(I::lMonthLength(1899, 1), std::out_of_range);
    EXPECT_THROW(I::lLeapMonth(2102), std::out_of_range);
    EXPECT_THROW(I::lLeapLength(1899), std::out_of_range);
}

// Every bit of a few patterns, and the bits outside 0..31, which are never set.
TEST(Tables, TestBit) {
    for (int32_t v : {0, 1, -1, INT32_MIN, INT32_MAX, 0x104BD8}) {
        for (int32_t bit = -1; bit <= 32; ++bit) {
            const bool set = bit >= 0 && bit <= 31 && ((static_cast<uint32_t>(v) >> bit) & 1u) != 0;
            EXPECT_EQ(I::TestBit(v, bit), set) << v << " bit " << bit;
        }
    }
}

// Every row has a name and a month, which a row in error would never match; each span of
// years belongs to a name of its row and runs forwards.
TEST(Tables, FestivalRowsAreWellFormed) {
    auto check = [](const auto& rows) {
        for (const auto& row : rows) {
            EXPECT_FALSE(row.HolidayName.empty());
            EXPECT_GE(row.HolidayMonth, 1) << row.HolidayName;
            EXPECT_LE(row.HolidayMonth, 12) << row.HolidayName;
            const std::size_t names =
                1 + static_cast<std::size_t>(std::count(row.HolidayName.begin(), row.HolidayName.end(), ' '));
            for (std::size_t i = 0; i < std::size(row.Years); ++i) {
                const auto& years = row.Years[i];
                if (i >= names) {
                    EXPECT_TRUE(years.first == 0 && years.last == 0) << row.HolidayName << " span " << i;
                    continue;
                }
                EXPECT_TRUE(years.first == 0 || (years.first >= 1800 && years.first <= 2100)) << row.HolidayName;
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
