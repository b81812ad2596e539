// Conversions between local day numbers and libical's times.
#include "agenda/Times.h"

#include "engine/calendar_days.h"

#include <ctime>

namespace agenda::ical {

icaltimetype icalTimeOf(const DateTime& t, bool allDay) {
    calendar_days::Ymd ymd = calendar_days::fromDayNumber(t.day);
    icaltimetype time = icaltime_null_time();
    time.year = ymd.year;
    time.month = ymd.month;
    time.day = ymd.day;
    time.is_date = allDay ? 1 : 0;
    if (!allDay) {
        time.hour = t.minute / 60;
        time.minute = t.minute % 60;
    }
    return time;
}

namespace {

// libical 3.0 writes no time after the year 3000 (it writes 00000000T000000 instead).
constexpr int kLastWrittenYear = 3000;

// libical's parser takes "20241345" or "00000000" as a time; such a time is no date.
bool isDate(const icaltimetype& t) {
    return t.year >= calendar_days::kFirstYear && t.year <= kLastWrittenYear && t.month >= 1 && t.month <= 12 &&
           t.day >= 1 && t.day <= calendar_days::daysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 &&
           t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 60;
}

}  // namespace

std::optional<DateTime> localOf(icaltimetype t, const icaltimezone* zone) {
    if (!isDate(t))
        return std::nullopt;
    bool utc = icaltime_is_utc(t);
    if (!t.is_date && (utc || zone)) {
        // Through the C library's local time zone, which is the one the user sees.
        std::time_t instant = icaltime_as_timet_with_zone(
            t, utc ? icaltimezone_get_utc_timezone() : const_cast<icaltimezone*>(zone));
        std::tm local{};
#ifdef _WIN32
        if (localtime_s(&local, &instant) != 0)
            return std::nullopt;
#else
        if (!localtime_r(&instant, &local))
            return std::nullopt;
#endif
        t.year = local.tm_year + 1900;
        t.month = local.tm_mon + 1;
        t.day = local.tm_mday;
        t.hour = local.tm_hour;
        t.minute = local.tm_min;
    }
    if (!isDate(t))
        return std::nullopt;
    return DateTime{calendar_days::dayNumber(t.year, t.month, t.day), t.is_date ? 0 : t.hour * 60 + t.minute};
}

}  // namespace agenda::ical
