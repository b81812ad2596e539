// Exact lunar dates over the lunar-year tables.
#include "engine/lunar_calendar.h"

#include "engine/tables.h"

namespace lunar_calendar {

namespace {

static_assert(kLastYear - kFirstYear + 2 == static_cast<int32_t>(calendar_tables::LunarYearInfo.size()),
              "the year limits follow the lunar-year table (its last row is the year after)");

bool inTables(int32_t year) { return year >= kFirstYear && year <= kLastYear; }

int32_t infoOf(int32_t year) { return calendar_tables::LunarYearInfo[static_cast<std::size_t>(year - kFirstYear)]; }

}  // namespace

LunarDate nextMonth(const LunarDate& date) {
    if (!date.leap && leapMonth(date.year) == date.month)
        return {date.year, date.month, true, 1};
    if (date.month == 12)
        return {date.year + 1, 1, false, 1};
    return {date.year, date.month + 1, false, 1};
}

int32_t leapMonth(int32_t year) { return inTables(year) ? (infoOf(year) & 0xF) : 0; }

int32_t monthLength(int32_t year, int32_t month, bool leap) {
    // Regular month m is 30 days when bit 16 - m is set; the leap month when bit 16 is.
    if (!inTables(year) || month < 1 || month > 12)
        return 0;
    int32_t info = infoOf(year);
    if (leap)
        return (info & 0xF) == month ? ((info & 0x10000) ? 30 : 29) : 0;
    return (info >> (16 - month)) & 1 ? 30 : 29;
}

std::optional<int64_t> dayNumberOf(const LunarDate& date) {
    // The year's first day, then every month before the wanted one in the year's order.
    int32_t length = monthLength(date.year, date.month, date.leap);
    if (length == 0 || date.day < 1 || date.day > length)
        return std::nullopt;
    int64_t n = calendar_tables::LunarYearStart[static_cast<std::size_t>(date.year - kFirstYear)];
    int32_t leap = leapMonth(date.year);
    for (int32_t m = 1; m < date.month; ++m)
        n += monthLength(date.year, m, false) + (m == leap ? monthLength(date.year, m, true) : 0);
    if (date.leap)
        n += monthLength(date.year, date.month, false);
    return n + date.day - 1;
}

std::optional<LunarDate> lunarDateOf(int64_t dayNumber) {
    // Find the year among the year starts, then walk its months in order.
    const auto& start = calendar_tables::LunarYearStart;
    if (dayNumber < start.front() || dayNumber >= start.back())
        return std::nullopt;
    int32_t year = kFirstYear;
    while (start[static_cast<std::size_t>(year - kFirstYear + 1)] <= dayNumber)
        ++year;
    LunarDate month{year, 1, false, 1};
    int64_t first = start[static_cast<std::size_t>(year - kFirstYear)];
    while (dayNumber >= first + monthLength(month.year, month.month, month.leap)) {
        first += monthLength(month.year, month.month, month.leap);
        month = nextMonth(month);
    }
    month.day = static_cast<int32_t>(dayNumber - first + 1);
    return month;
}

std::optional<int64_t> resolve(const LunarDate& date, Skip skip) {
    if (!inTables(date.year) || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 30)
        return std::nullopt;
    LunarDate wanted = date;
    if (wanted.leap && leapMonth(wanted.year) != wanted.month) {
        // A leap month the year lacks: the regular month of its number, or the month after it.
        if (skip == Skip::Omit)
            return std::nullopt;
        wanted.leap = false;
        if (skip == Skip::Forward) {
            LunarDate after = nextMonth(wanted);
            after.day = wanted.day;
            wanted = after;
        }
    }
    if (!inTables(wanted.year))
        return std::nullopt;
    int32_t length = monthLength(wanted.year, wanted.month, wanted.leap);
    if (wanted.day > length) {
        // A 30th the month lacks: its 29th, or the first day of the month after it.
        if (skip == Skip::Omit)
            return std::nullopt;
        if (skip == Skip::Backward)
            wanted.day = length;
        else
            wanted = nextMonth(wanted);
    }
    return dayNumberOf(wanted);
}

}  // namespace lunar_calendar
