// The occurrences of an event on a range of days: lunar rules by the engine's lunar
// calendar, Gregorian rules by libical, exceptions (EXDATE, RECURRENCE-ID) applied.
#pragma once

#include "agenda/Event.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace agenda {

struct Occurrence {
    const Event* event = nullptr;
    const Details* details = nullptr;  // the event's, or that of the occurrence it moved
    DateTime recurrenceId;             // the start the rule gives it
    DateTime start;
    DateTime end;
    // For a lunar rule whose SKIP moved this occurrence: the date asked for.
    std::optional<lunar_calendar::LunarDate> wanted;
};

// The last day an occurrence from `start` to `end` covers (an all-day end is exclusive,
// as is a timed end at midnight).
int64_t lastDayOf(bool allDay, const DateTime& start, const DateTime& end);

// Appends the occurrences of `event` that cover any of the days firstDay..lastDay, in
// the order of their starts. The pointers refer into `event`. A start the rule does not
// give (RFC 5545 leaves that case open) is an occurrence of a lunar rule, whose start is
// what the user entered, but not of a Gregorian one, as libical's iterator has it.
void appendOccurrences(const Event& event, int64_t firstDay, int64_t lastDay, std::vector<Occurrence>& out);

std::vector<Occurrence> occurrences(const Event& event, int64_t firstDay, int64_t lastDay);

}  // namespace agenda
