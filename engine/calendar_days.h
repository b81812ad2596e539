// Day numbers (days since 1899-12-30) to and from Gregorian dates, and the length of a
// Gregorian month: the program's one Gregorian rule, used by the engine and by the window
// for its month lengths.
#pragma once

#include <chrono>
#include <cstdint>

namespace calendar_days {

inline constexpr std::chrono::sys_days kEpoch =
    std::chrono::sys_days{std::chrono::year{1899} / std::chrono::December / 30};

// Years whose dates the day number may hold.
inline constexpr int32_t kFirstYear = 100;
inline constexpr int32_t kLastYear = 9999;

// Day number of year Y, month m, day d in the proleptic Gregorian calendar; months and
// days outside their ranges carry into the neighbouring months and years.
constexpr int64_t dayNumber(int64_t Y, int64_t m, int64_t d) {
    using namespace std::chrono;
    // Normalise the month into 1..12 first so year_month arithmetic stays in range.
    int64_t monthIndex = Y * 12 + (m - 1);
    int64_t year = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    int64_t month0 = monthIndex - year * 12;  // 0..11
    sys_days first{std::chrono::year{static_cast<int>(year)} /
                   std::chrono::month{static_cast<unsigned>(month0 + 1)} / 1};
    return (first - kEpoch).count() + (d - 1);
}

struct Ymd {
    int32_t year;
    int32_t month;
    int32_t day;
};

constexpr Ymd fromDayNumber(int64_t n) {
    using namespace std::chrono;
    year_month_day ymd{kEpoch + days{n}};
    return {static_cast<int>(ymd.year()), static_cast<int32_t>(static_cast<unsigned>(ymd.month())),
            static_cast<int32_t>(static_cast<unsigned>(ymd.day()))};
}

// Days of month m of year Y (proleptic Gregorian); 0 when m is not 1..12.
constexpr int32_t daysInMonth(int32_t Y, int32_t m) {
    using namespace std::chrono;
    if (m < 1 || m > 12)
        return 0;
    const year_month_day_last last{year{Y} / month{static_cast<unsigned>(m)} / std::chrono::last};
    return static_cast<int32_t>(static_cast<unsigned>(last.day()));
}

// 1 = Sunday .. 7 = Saturday; day 0 (1899-12-30) was a Saturday.
constexpr int32_t weekday(int64_t n) {
    int64_t r = (n + 6) % 7;
    return static_cast<int32_t>((r < 0 ? r + 7 : r) + 1);
}

inline constexpr int64_t kFirstDay = dayNumber(kFirstYear, 1, 1);
inline constexpr int64_t kLastDay = dayNumber(kLastYear, 12, 31);

static_assert(dayNumber(1900, 1, 1) == 2 && dayNumber(1900, 1, 31) == 32);
static_assert(dayNumber(2024, 1, 32) == dayNumber(2024, 2, 1));
static_assert(dayNumber(2024, 13, 1) == dayNumber(2025, 1, 1));
static_assert(dayNumber(2024, 0, 1) == dayNumber(2023, 12, 1));
static_assert(weekday(0) == 7 && weekday(32) == 4);

}  // namespace calendar_days
