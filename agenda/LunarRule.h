// The starts a lunar rule gives, by the engine's lunar calendar (libical's own RSCALE
// expansion goes through ICU, whose Chinese calendar and SKIP handling are wrong on many
// days of our range). The iteration lives here rather than in the engine because COUNT,
// UNTIL and INTERVAL are the rule's business; the engine answers single dates.
#pragma once

#include "agenda/Event.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace agenda {

struct LunarStart {
    int64_t day = 0;
    // The date the rule asked for when SKIP moved the occurrence to another day, e.g.
    // 闰四月初一 in a year without 闰四月; none when it falls on its own day.
    std::optional<lunar_calendar::LunarDate> wanted;
};

// The days of rule (LunarYearly or LunarMonthly) whose first occurrence is `startDay`
// that lie in firstDay..lastDay, ascending; the start itself included when it lies there.
// COUNT counts from the start; UNTIL is compared with the day and `startMinute`. Nothing
// is given past the engine's last lunar year.
std::vector<LunarStart> lunarStarts(const Recurrence& rule, int64_t startDay, int32_t startMinute,
                                    int64_t firstDay, int64_t lastDay);

}  // namespace agenda
