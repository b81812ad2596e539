// When the events' reminders are due, as instants (seconds since 1970, UTC) of the local
// time zone: the next one after a moment, and those of a span (the missed ones of a time
// the program was closed or the machine asleep). Plain C++; the local zone is the C
// library's (TZ, else /etc/localtime), read again by remindersDue and nextDue, so a zone
// changed since the last look counts.
#pragma once

#include "agenda/Event.h"
#include "agenda/Expansion.h"
#include "agenda/Zones.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace agenda {

struct DueReminder {
    int64_t due = 0;  // seconds since 1970
    const Event* event = nullptr;
    const Details* details = nullptr;  // the event's, or that of the occurrence it moved
    DateTime recurrenceId;             // the start the rule gives the occurrence
    DateTime start;                    // where it is now
    std::optional<lunar_calendar::LunarDate> wanted;  // as in Occurrence

    friend bool operator==(const DueReminder&, const DueReminder&) = default;
};

// The hour of the day an all-day event's reminder counted in days rings: "at the start"
// of a birthday is its morning, not the midnight before it.
inline constexpr int32_t kAllDayReminderMinute = 9 * 60;

// When the reminder of an occurrence starting at `start` is due; none without one.
// Timed: minutes and hours before the start's instant, days before at the same wall
// time those days earlier. All-day: at the start and days before ring at 09:00 (the day
// itself, those days earlier); minutes and hours before are counted back from 00:00 of
// the day, as in iCalendar files (-PT15H is 09:00 the day before).
std::optional<int64_t> dueOf(const Reminder& reminder, bool allDay, const DateTime& start);

// The reminders due after `after` and at or before `until`, by due instant (then by event
// and start, so two at the same instant keep one order). Cancelled occurrences have none;
// a moved occurrence's own reminder and start count.
std::vector<DueReminder> remindersDue(const std::vector<Event>& events, int64_t after, int64_t until);

// The first instant after `after`, up to `until`, at which a reminder is due.
std::optional<int64_t> nextDue(const std::vector<Event>& events, int64_t after, int64_t until);

}  // namespace agenda
