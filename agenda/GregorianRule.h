// Gregorian rules of the common shapes, expanded by day arithmetic: libical 3.0 goes
// through an ICU calendar for every rule, 10 to 40 µs a rule for one month's grid, which
// a few hundred imported rules turn into milliseconds. Private to the agenda library; the
// shapes it does not take (BYSETPOS, BYYEARDAY, BYWEEKNO, times of day, ordinals across a
// year) stay with libical's iterator.
#pragma once

#include "agenda/Event.h"
#include "agenda/Expansion.h"
#include "agenda/Libical.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace agenda {

struct GregorianShape {
    Frequency frequency = Frequency::Daily;
    int32_t interval = 1;
    std::optional<int32_t> count;
    std::optional<DateTime> until;
    std::vector<int32_t> months;      // BYMONTH, 1..12
    std::vector<int32_t> monthDays;   // BYMONTHDAY, 1..31 or -31..-1
    struct Weekday {
        int32_t ordinal = 0;  // 0: every such weekday; n: the nth (-n: from the end) of the month
        int32_t day = 0;      // 0..6, 0 = Sunday
    };
    std::vector<Weekday> weekdays;    // BYDAY
    int32_t weekStart = 1;            // WKST, 0..6, 0 = Sunday; Monday by default
    // RFC 7529 (RSCALE=GREGORIAN): a day the month lacks (the 31st, 29 February) is
    // dropped, or its month's last day, or the next month's first.
    lunar_calendar::Skip skip = lunar_calendar::Skip::Omit;
};

// The shape of a parsed rule (its COUNT, UNTIL and INTERVAL taken from `rule`, which says
// the same), or none when it has parts this file does not expand.
std::optional<GregorianShape> shapeOf(const icalrecurrencetype& parsed, const Recurrence& rule);

// The days the rule gives from firstDay to lastDay, as libical's iterator gives them for
// an event starting on `start`: the start itself only when the rule gives its day.
// Each period walked counts a step in `steps`; the walk ends at kMaxRuleSteps.
std::vector<DateTime> shapeStarts(const GregorianShape& shape, const DateTime& start, int64_t firstDay,
                                  int64_t lastDay, int64_t& steps);

}  // namespace agenda
