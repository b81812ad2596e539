// The day of each solar term, for the engine's parts that count from terms (the almanac's
// months, 数九, 三伏 and 物候). Internal to engine/ and its tests.
#pragma once

#include <cstdint>

namespace solar_terms {

// Day number (days since 1899-12-30, Beijing time) of term k (0 = 小寒 .. 23 = 冬至) of
// Gregorian year `year`, by the same instants as clsDate::lSolarTerm.
int64_t termDay(int32_t year, int32_t k);

}  // namespace solar_terms
