// Solar terms from a mean-year model: a reference instant in January 1900, a constant
// tropical year and the offset of each term within it. Close to the astronomical terms,
// and what this calendar has always shown.
#include "engine/clsDate.h"

#include "engine/calendar_days.h"
#include "engine/tables.h"

#include <stdexcept>

namespace {

// A tropical year of 525948.76 minutes, held in hundredths of a minute so that the
// instants are exact integers and rounding to whole minutes is exact too.
constexpr int64_t kYearHundredths = 52594876;
// 1900-01-06 02:05, in minutes since day 0 (1899-12-30 00:00).
constexpr int64_t kStartMinute = 7 * 1440 + 125;

constexpr int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::string clsDate::lSolarTerm() const {
    const int64_t today = static_cast<int64_t>(sDate_);
    const int64_t yearOffset = (int64_t{sYear_} - 1900) * kYearHundredths;
    for (std::size_t k = 0; k < calendar_tables::SolarTermMinutes.size(); ++k) {
        // Nearest whole minute (never an exact half): it decides the day of 立春 and 清明
        // in 1910, which fall 24 seconds before midnight.
        int64_t hundredths = yearOffset + int64_t{calendar_tables::SolarTermMinutes[k]} * 100;
        int64_t minutes = floorDiv(hundredths + 50, 100);
        int64_t day = floorDiv(kStartMinute + minutes, 1440);
        if (day < calendar_days::kFirstDay || day > calendar_days::kLastDay)
            throw std::out_of_range("clsDate::lSolarTerm: solar term outside the years 100 to 9999");
        if (day == today)
            return std::string(calendar_tables::SolarTermNames[k]);
        if (day > today)
            break;  // the terms of a year come in table order
    }
    return {};
}
