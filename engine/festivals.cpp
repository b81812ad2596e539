// Gregorian, lunar and week-rule festivals of the current date.
#include "engine/clsDate.h"

#include "engine/calendar_days.h"
#include "engine/tables.h"

namespace {

using calendar_tables::FestivalRow;

template <std::size_t N>
const FestivalRow* firstMatch(const std::array<FestivalRow, N>& rows, int32_t month, int32_t day) {
    for (const FestivalRow& row : rows)
        if (row.HolidayMonth == month && row.HolidayDay == day)
            return &row;
    return nullptr;
}

}  // namespace

std::string clsDate::sHoliday() const {
    const FestivalRow* row = firstMatch(calendar_tables::SolarFestivals, sMonth_, sDay_);
    return row ? std::string(row->HolidayName) : std::string();
}

bool clsDate::sHolidayRecess() const {
    const FestivalRow* row = firstMatch(calendar_tables::SolarFestivals, sMonth_, sDay_);
    return row && row->HolidayFlag == 1;
}

std::string clsDate::lHoliday() const {
    if (lMonth_ == 12 && (lDay_ == 29 || lDay_ == 30)) {
        // New Year's Eve is the last day of the twelfth month, 29 or 30 days long.
        LunarDate next = lunarFromDayNumber(static_cast<int64_t>(sDate_) + 1);
        return next.year == lYear_ + 1 ? std::string("除夕") : std::string();
    }
    const FestivalRow* row = firstMatch(calendar_tables::LunarFestivals, lMonth_, lDay_);
    return row ? std::string(row->HolidayName) : std::string();
}

bool clsDate::lHolidayRecess() const {
    // The row lHoliday would show; 除夕 has no row of its own.
    if (lMonth_ == 12 && (lDay_ == 29 || lDay_ == 30))
        return false;
    const FestivalRow* row = firstMatch(calendar_tables::LunarFestivals, lMonth_, lDay_);
    return row && row->HolidayFlag == 1;
}

std::string clsDate::wHoliday() const {
    // A row means the n-th weekday w of month m (the second Sunday of May, the fourth
    // Thursday of November); it is read off the date itself, not the arguments given.
    const int64_t n = static_cast<int64_t>(sDate_);
    const calendar_days::Ymd date = calendar_days::fromDayNumber(n);
    const int32_t weekday = calendar_days::weekday(n);
    const int32_t occurrence = (date.day - 1) / 7 + 1;
    std::string name;
    for (const FestivalRow& row : calendar_tables::WeekFestivals)
        if (row.HolidayMonth == date.month && row.HolidayFlag == weekday &&
            row.HolidayDay == occurrence)
            name = std::string(row.HolidayName);
    return name;
}
