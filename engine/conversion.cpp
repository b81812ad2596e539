// Gregorian <-> lunar conversion over the lunar-year tables.
#include "engine/clsDate.h"

#include "engine/calendar_days.h"
#include "engine/tables.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

using calendar_tables::at;

static_assert(clsDate::kLastLunarDay == calendar_tables::LunarYearStart.back() - 1,
              "the last lunar day is the eve of the year after the table's last");

bool clsDate::TestBit(int32_t value, int32_t bit) {
    // Bits outside 0..31 are simply not set.
    if (bit < 0 || bit > 31)
        return false;
    return (value & calendar_tables::BitMask[static_cast<std::size_t>(bit)]) != 0;
}

int32_t clsDate::lYearLength(int32_t Y) {
    return at(calendar_tables::LunarYearDays, int64_t{Y} - 1900);
}

int32_t clsDate::lMonthLength(int32_t Y, int32_t m) {
    // Regular month m owns bit 16 - m; the mask keeps bits 0..15 (bit 28 is always 0).
    int32_t info = at(calendar_tables::LunarYearInfo, int64_t{Y} - 1900);
    int64_t bit = 16 - int64_t{m};
    bool thirty = bit >= 0 && bit <= 31 && TestBit(info & 0x1000FFFF, static_cast<int32_t>(bit));
    return thirty ? 30 : 29;
}

int32_t clsDate::lLeapMonth(int32_t Y) {
    return at(calendar_tables::LunarYearInfo, int64_t{Y} - 1900) & 0xF;
}

int32_t clsDate::lLeapLength(int32_t Y) {
    if (lLeapMonth(Y) == 0)
        return 0;
    return (at(calendar_tables::LunarYearInfo, int64_t{Y} - 1900) & 0x10000) ? 30 : 29;
}

clsDate::LunarDate clsDate::lunarFromDayNumber(int64_t dayNumber) {
    // Find the lunar year among the year starts, then walk its months. Dates before the
    // tables end in 1900 month 1 with a day <= 0; dates after them in 2101 month 13
    // (as walking the years one by one would leave them): lValid() tells them apart.
    const auto& start = calendar_tables::LunarYearStart;
    LunarDate lunar;
    int64_t offset;  // day of the lunar year, from 1
    if (dayNumber < start.front()) {
        lunar.year = 1900;
        offset = dayNumber - 31;
    } else if (dayNumber >= start.back()) {
        lunar.year = 1900 + static_cast<int32_t>(start.size()) - 1;  // 2101
        offset = dayNumber - start[start.size() - 2] + 1;        // counted on from the start of 2100
    } else {
        auto next = std::upper_bound(start.begin(), start.end(), dayNumber);
        lunar.year = 1900 + static_cast<int32_t>(next - start.begin() - 1);
        offset = dayNumber - *(next - 1) + 1;
    }
    int64_t len = 0;

    int32_t leap = lLeapMonth(lunar.year);
    bool inLeap = false;
    int32_t j = 1;
    for (; j <= 12; ++j) {
        if (leap > 0 && j == leap + 1 && !inLeap) {
            // The leap month is walked right after the regular month of its number.
            --j;
            inLeap = true;
            len = lLeapLength(lunar.year);
        } else {
            inLeap = false;
            len = lMonthLength(lunar.year, j);
        }
        offset -= len;
        if (offset <= 0)
            break;
    }
    lunar.month = j;
    lunar.leap = inLeap && j <= 12;
    lunar.day = static_cast<int32_t>(offset + len);
    return lunar;
}

void clsDate::sInitDate(int32_t Y, int32_t m, int32_t d) {
    constexpr int32_t lo = std::numeric_limits<int16_t>::min();
    constexpr int32_t hi = std::numeric_limits<int16_t>::max();
    if (Y < lo || Y > hi || m < lo || m > hi || d < lo || d > hi)
        throw std::overflow_error("clsDate::sInitDate: argument beyond the 16-bit range");
    int64_t n = calendar_days::dayNumber(Y, m, d);
    if (n < calendar_days::kFirstDay || n > calendar_days::kLastDay)
        throw std::out_of_range("clsDate::sInitDate: date outside the years 100 to 9999");

    LunarDate lunar = lunarFromDayNumber(n);
    sDate_ = static_cast<double>(n);
    sYear_ = Y;
    sMonth_ = m;
    sDay_ = d;
    lYear_ = lunar.year;
    lMonth_ = lunar.month;
    lDay_ = lunar.day;
    isLeap_ = lunar.leap;
}

void clsDate::lInitDate(int32_t Y, int32_t m, int32_t d, bool leapFlag) {
    // Everything is checked before anything changes, so a failing call leaves the object
    // as it was. Month and day are used as they come and a day past the month carries
    // forward, but never out of the tables' days: no lunar label is ever invented there.
    if (Y < 1900 || Y > 2100)
        throw std::out_of_range("clsDate::lInitDate: lunar year outside 1900 to 2100");
    int64_t days = 0;
    for (int32_t y = 1900; y < Y; ++y)
        days += lYearLength(y);

    int32_t leap = lLeapMonth(Y);
    bool isLeap = leapFlag && leap > 0 && m == leap;  // a year without one has no month 0 to match
    // Months before the target: 1..m-1, plus month m itself when the target is the leap
    // month that follows it, plus the leap month when the target lies after it.
    int64_t regularBefore = isLeap ? int64_t{m} : int64_t{m} - 1;
    // Past month 16 no bit is read any more: every further month counts 29 days, which
    // keeps an absurd month number from looping for seconds.
    int64_t walked = std::min<int64_t>(regularBefore, 16);
    for (int32_t k = 1; k <= walked; ++k)
        days += lMonthLength(Y, k);
    if (regularBefore > walked)
        days += (regularBefore - walked) * 29;
    if (leap > 0 && !isLeap && m > leap)
        days += lLeapLength(Y);
    days += d;

    int64_t n = 31 + days;
    if (n < kFirstLunarDay || n > kLastLunarDay)
        throw std::out_of_range("clsDate::lInitDate: date outside 1900-01-31 to 2101-01-28");
    calendar_days::Ymd ymd = calendar_days::fromDayNumber(n);
    lYear_ = Y;
    lMonth_ = m;
    lDay_ = d;
    isLeap_ = isLeap;
    sDate_ = static_cast<double>(n);
    sYear_ = ymd.year;
    sMonth_ = ymd.month;
    sDay_ = ymd.day;
}

int32_t clsDate::sWeekDay() const {
    return calendar_days::weekday(static_cast<int64_t>(sDate_));
}
