// Near-midnight month starts and solar terms, from the generated table of instants.
#include "engine/disputed_days.h"

#include "engine/disputed_days_table.h"
#include "engine/tables.h"

namespace disputed_days {

Dispute disputeOf(int64_t dayNumber) {
    // The instant lies next to the midnight that begins dayAfter: that day and the one before.
    Dispute dispute;
    for (const disputed_days_table::Instant& instant : disputed_days_table::Instants) {
        if (dayNumber != instant.dayAfter && dayNumber != int64_t{instant.dayAfter} - 1)
            continue;
        if (instant.term < 0)
            dispute.monthStart = true;
        else
            dispute.term = calendar_tables::SolarTermNames[static_cast<std::size_t>(instant.term)];
    }
    return dispute;
}

}  // namespace disputed_days
