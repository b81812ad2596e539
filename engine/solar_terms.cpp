// Solar terms. For the years 1900..2101 the instants are the astronomical ones in Beijing
// time (UTC+8), kept as small corrections to a mean-year model; outside them the model
// alone gives the instant, close to the astronomical term but a day off now and then.
#include "engine/clsDate.h"

#include "engine/calendar_days.h"
#include "engine/solar_term_days.h"
#include "engine/solar_term_table.h"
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

// Instant of term k of year Y in seconds since day 0 (whole seconds, rounded down).
int64_t termSecond(int32_t Y, std::size_t k) {
    // Nearest whole minute of the model (never an exact half): outside the table it
    // decides the day when a term falls seconds before midnight.
    int64_t hundredths = (int64_t{Y} - 1900) * kYearHundredths +
                         int64_t{calendar_tables::SolarTermMinutes[k]} * 100;
    int64_t second = (kStartMinute + floorDiv(hundredths + 50, 100)) * 60;
    if (Y >= calendar_tables::kFirstExactTermYear && Y <= calendar_tables::kLastExactTermYear)
        second += calendar_tables::SolarTermOffsets[static_cast<std::size_t>(
                      Y - calendar_tables::kFirstExactTermYear) * 24 + k];
    return second;
}

}  // namespace

int64_t solar_terms::termDay(int32_t year, int32_t k) {
    return floorDiv(termSecond(year, static_cast<std::size_t>(k)), 86400);
}

// Index of the term falling on the current date, or -1.
int32_t clsDate::solarTermIndex() const {
    if (sYear_ == 0)
        return -1;  // a date that was never set
    const int64_t today = static_cast<int64_t>(sDate_);
    for (std::size_t k = 0; k < calendar_tables::SolarTermNames.size(); ++k) {
        int64_t day = floorDiv(termSecond(sYear_, k), 86400);
        if (day < calendar_days::kFirstDay || day > calendar_days::kLastDay)
            throw std::out_of_range("clsDate::lSolarTerm: solar term outside the years 100 to 9999");
        if (day == today)
            return static_cast<int32_t>(k);
        if (day > today)
            break;  // the terms of a year come in table order
    }
    return -1;
}

std::string clsDate::lSolarTerm() const {
    const int32_t k = solarTermIndex();
    return k < 0 ? std::string() : std::string(calendar_tables::SolarTermNames[static_cast<std::size_t>(k)]);
}

std::optional<SolarTermTime> clsDate::lSolarTermTime() const {
    const int32_t k = solarTermIndex();
    if (k < 0)
        return std::nullopt;
    const int64_t second = termSecond(sYear_, static_cast<std::size_t>(k));
    const int64_t daySecond = second - floorDiv(second, 86400) * 86400;
    // The calendar day, not the arguments: sInitDate(2024, 2, 266) is 2024-10-23.
    const calendar_days::Ymd day = calendar_days::fromDayNumber(static_cast<int64_t>(sDate_));
    return SolarTermTime{std::string(calendar_tables::SolarTermNames[static_cast<std::size_t>(k)]),
                         day.year,
                         day.month,
                         day.day,
                         static_cast<int32_t>(daySecond / 3600),
                         static_cast<int32_t>(daySecond / 60 % 60),
                         static_cast<int32_t>(daySecond % 60)};
}
