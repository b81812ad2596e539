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
    DateTime recurrenceId;             // the start the rule gives it, on the event's own clock
    DateTime start;                    // start and end on the viewer's clock (floating)
    DateTime end;
    // For a lunar rule whose SKIP moved this occurrence: the date asked for.
    std::optional<lunar_calendar::LunarDate> wanted;
};

// The last day an occurrence from `start` to `end` covers (an all-day end is exclusive,
// as is a timed end at midnight).
int64_t lastDayOf(bool allDay, const DateTime& start, const DateTime& end);

// Appends the occurrences of `event` that cover any of the days firstDay..lastDay of the
// viewer's clock, in the order of their starts. The rule runs on the event's own clock
// (its start's zone: weekdays, month days and summer time are that zone's); EXDATE and
// RECURRENCE-ID name occurrences by instant, whatever zone they are written in. The
// pointers refer into `event`. A start the rule does not give (RFC 5545 leaves that case
// open) is an occurrence of a lunar rule, whose start is what the user entered, but not
// of a Gregorian one, as libical's iterator has it. A rule takes at most kMaxRuleSteps
// steps (periods or iterator calls) a call, whatever it says; *steps, when given, gets
// the steps taken added.
void appendOccurrences(const Event& event, int64_t firstDay, int64_t lastDay, std::vector<Occurrence>& out,
                       int64_t* steps = nullptr);

std::vector<Occurrence> occurrences(const Event& event, int64_t firstDay, int64_t lastDay,
                                    int64_t* steps = nullptr);

// The most steps one rule takes in one expansion: a month of a rule every minute is 44,640.
inline constexpr int64_t kMaxRuleSteps = 100'000;

}  // namespace agenda
