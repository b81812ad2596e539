// Gregorian, lunar and week-rule festivals of the current date.
#include "engine/clsDate.h"

#include "engine/calendar_days.h"
#include "engine/tables.h"

namespace {

using calendar_tables::FestivalRow;

bool inYears(const calendar_tables::NameYears& years, int32_t year) {
    return (years.first == 0 || year >= years.first) && (years.last == 0 || year <= years.last);
}

// The names of the row that apply in the year, joined by single spaces as in the row.
std::string namesIn(const FestivalRow& row, int32_t year) {
    bool allOpen = true;
    for (const auto& years : row.Years)
        allOpen = allOpen && years.first == 0 && years.last == 0;
    if (allOpen)
        return std::string(row.HolidayName);
    std::string kept;
    std::string_view rest = row.HolidayName;
    for (std::size_t i = 0; !rest.empty(); ++i) {
        const std::size_t space = rest.find(' ');
        const std::string_view name = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (i < std::size(row.Years) && !inYears(row.Years[i], year))
            continue;
        if (!kept.empty())
            kept += ' ';
        kept += name;
    }
    return kept;
}

// The first row of the month and day that has a name in the year, with those names.
template <std::size_t N>
const FestivalRow* firstMatch(const std::array<FestivalRow, N>& rows, int32_t month, int32_t day,
                              int32_t year, std::string* names) {
    for (const FestivalRow& row : rows) {
        if (row.HolidayMonth != month || row.HolidayDay != day)
            continue;
        std::string kept = namesIn(row, year);
        if (kept.empty())
            continue;
        if (names)
            *names = std::move(kept);
        return &row;
    }
    return nullptr;
}

}  // namespace

std::string clsDate::sHoliday() const {
    std::string names;
    firstMatch(calendar_tables::SolarFestivals, sMonth_, sDay_, sYear_, &names);
    return names;
}

bool clsDate::sHolidayRecess() const {
    // The day off belongs to the row's first name (国庆节, not 国际音乐日 on the same day).
    const FestivalRow* row = firstMatch(calendar_tables::SolarFestivals, sMonth_, sDay_, sYear_, nullptr);
    return row && row->HolidayFlag == 1 && inYears(row->Years[0], sYear_);
}

std::string clsDate::lHoliday() const {
    if (lMonth_ == 12 && (lDay_ == 29 || lDay_ == 30)) {
        // New Year's Eve is the last day of the twelfth month, 29 or 30 days long.
        LunarDate next = lunarFromDayNumber(static_cast<int64_t>(sDate_) + 1);
        return next.year == lYear_ + 1 ? std::string("除夕") : std::string();
    }
    if (isLeap_)
        return {};  // the festivals belong to the regular month of that number
    std::string names;
    firstMatch(calendar_tables::LunarFestivals, lMonth_, lDay_, sYear_, &names);
    return names;
}

bool clsDate::lHolidayRecess() const {
    // The row lHoliday would show; 除夕 has no row of its own.
    if (isLeap_ || (lMonth_ == 12 && (lDay_ == 29 || lDay_ == 30)))
        return false;
    const FestivalRow* row = firstMatch(calendar_tables::LunarFestivals, lMonth_, lDay_, sYear_, nullptr);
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
            row.HolidayDay == occurrence) {
            std::string kept = namesIn(row, date.year);
            if (!kept.empty())
                name = std::move(kept);
        }
    return name;
}
