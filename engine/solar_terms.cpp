// Solar terms from a mean-year model: a reference instant in January 1900, a constant
// tropical year and the offset of each term within it. Close to the astronomical terms,
// and what this calendar has always shown.
#include "engine/clsDate.h"

#include "engine/calendar_days.h"
#include "engine/tables.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr double kYearMinutes = 525948.76;
// 1900-01-06 02:05, in minutes since day 0 (1899-12-30 00:00).
constexpr int64_t kStartMinute = 7 * 1440 + 125;

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::string clsDate::lSolarTerm() const {
    const int64_t today = static_cast<int64_t>(sDate_);
    const double yearOffset = (static_cast<double>(sYear_) - 1900.0) * kYearMinutes;
    for (std::size_t k = 0; k < calendar_tables::SolarTermMinutes.size(); ++k) {
        // Whole minutes: the rounding decides the day of 立春 and 清明 in 1910.
        double minutes = std::round(yearOffset + calendar_tables::SolarTermMinutes[k]);
        int64_t day = floorDiv(kStartMinute + static_cast<int64_t>(minutes), 1440);
        if (day < calendar_days::kFirstDay || day > calendar_days::kLastDay)
            throw std::out_of_range("clsDate::lSolarTerm: solar term outside the years 100 to 9999");
        if (day == today)
            return std::string(calendar_tables::SolarTermNames[k]);
    }
    return {};
}
