// Exact lunar dates: which lunar months a year has, how long each is, and the Gregorian
// day of a lunar date, with the RFC 7529 choice for a date the year lacks. Unlike
// clsDate::lInitDate nothing carries over: a date that does not exist is reported.
#pragma once

#include "engine/calendar_days.h"

#include <cstdint>
#include <optional>

namespace lunar_calendar {

// The lunar years the tables hold.
inline constexpr int32_t kFirstYear = 1900;
inline constexpr int32_t kLastYear = 2100;

struct LunarDate {
    int32_t year = 0;
    int32_t month = 0;  // 1..12
    bool leap = false;  // the leap month that follows regular month `month`
    int32_t day = 0;    // 1..30

    friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

// What to do with a date the year lacks (a leap month it has not, or the 30th of a 29-day
// month), as RFC 7529's SKIP: drop the occurrence, take the month or day before it, or the
// first day after it. The month is settled first, then the day.
enum class Skip { Omit, Backward, Forward };

// Leap month of lunar year `year` (1..12), 0 when it has none or lies outside the tables.
int32_t leapMonth(int32_t year);

// Days of the month (29 or 30); 0 when the year has no such month.
int32_t monthLength(int32_t year, int32_t month, bool leap);

// The first day of the month after (month, leap) in the year's order: a regular month is
// followed by its leap month when the year has one, a leap month by the next regular
// month, 腊月 (or 闰腊月) by 正月 of the next year. The year may pass kLastYear.
LunarDate nextMonth(const LunarDate& date);

// Day number (days since 1899-12-30) of an existing lunar date; none otherwise.
std::optional<int64_t> dayNumberOf(const LunarDate& date);

// The lunar date of a day number; none outside the tables.
std::optional<LunarDate> lunarDateOf(int64_t dayNumber);

// Day number of the occurrence of `date` in its year under `skip`: the date itself when it
// exists, otherwise as `skip` says; none when omitted or outside the tables. Forward from
// the last month of kLastYear leaves the tables and gives none.
std::optional<int64_t> resolve(const LunarDate& date, Skip skip);

}  // namespace lunar_calendar
