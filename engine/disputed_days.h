// Days whose lunar month start or solar term the published tables may put a day apart:
// the instant lies within two minutes of a midnight (so a ΔT forecast decides it), or,
// before 1929, between the midnights of Beijing local mean time and of UTC+8. The engine
// keeps its own answer on such days; these say that it is not the only one.
#pragma once

#include <cstdint>
#include <string>

namespace disputed_days {

struct Dispute {
    bool monthStart = false;  // a new moon lies next to one of the day's midnights
    std::string term;         // the solar term that does, e.g. "春分"; "" for none
};

// The disputes of a day number (days since 1899-12-30): both days beside the midnight of
// such an instant have it; every other day has none.
Dispute disputeOf(int64_t dayNumber);

}  // namespace disputed_days
