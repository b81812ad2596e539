#include "agenda/Reminders.h"

#include "engine/calendar_days.h"

#include <algorithm>
#include <ctime>
#include <tuple>

namespace agenda {
namespace {

constexpr int64_t kDay = 86400;

// Seconds before the start a reminder rings, the all-day morning hour left out; 0 for
// at the start.
int64_t leadSeconds(const Reminder& reminder) {
    if (reminder.kind != Reminder::Kind::Before)
        return 0;
    static constexpr int64_t unitSeconds[] = {60, 3600, kDay};
    return int64_t(reminder.amount) * unitSeconds[static_cast<int>(reminder.unit)];
}

// The days between a due instant and its occurrence's start, widened by a day each way
// for the all-day morning hour, zone offsets and summer time.
struct LeadDays {
    int64_t least = 0;
    int64_t most = 0;
};

LeadDays leadDaysOf(const Event& event) {
    LeadDays lead{INT64_MAX, INT64_MIN};
    auto widen = [&](const Details& details) {
        if (details.reminder.kind == Reminder::Kind::None)
            return;
        const int64_t seconds = leadSeconds(details.reminder);
        lead.least = std::min(lead.least, seconds / kDay - 1);
        lead.most = std::max(lead.most, (seconds + kDay - 1) / kDay + 1);
    };
    widen(event.details);
    for (const MovedOccurrence& moved : event.moved)
        widen(moved.details);
    return lead;
}

int64_t localDayOf(int64_t instant) { return localOf(instant).day; }

}  // namespace

std::optional<int64_t> dueOf(const Reminder& reminder, bool allDay, const DateTime& start) {
    if (reminder.kind == Reminder::Kind::None)
        return std::nullopt;
    const bool inDays = reminder.kind == Reminder::Kind::Before && reminder.unit == Reminder::Unit::Days;
    const int64_t days = inDays ? reminder.amount : 0;
    if (allDay) {
        if (reminder.kind == Reminder::Kind::AtStart || inDays)
            return instantOf({start.day - days, kAllDayReminderMinute});
        return instantOf({start.day, 0}) - leadSeconds(reminder);
    }
    if (inDays)
        return instantOf({start.day - days, start.minute});
    return instantOf(start) - leadSeconds(reminder);
}

std::vector<DueReminder> remindersDue(const std::vector<Event>& events, int64_t after, int64_t until) {
    std::vector<DueReminder> due;
    if (until <= after)
        return due;
    ::tzset();  // a zone changed since the last call is read again
    const int64_t firstDay = localDayOf(after);
    const int64_t lastDay = localDayOf(until);
    std::vector<Occurrence> found;
    for (const Event& event : events) {
        const LeadDays lead = leadDaysOf(event);
        if (lead.least > lead.most)
            continue;  // no reminder at all
        found.clear();
        appendOccurrences(event, firstDay + lead.least, lastDay + lead.most, found);
        for (const Occurrence& o : found) {
            const std::optional<int64_t> at = dueOf(o.details->reminder, o.details->allDay, o.start);
            if (at && *at > after && *at <= until)
                due.push_back({*at, o.event, o.details, o.recurrenceId, o.start, o.wanted});
        }
    }
    std::sort(due.begin(), due.end(), [](const DueReminder& a, const DueReminder& b) {
        return std::tie(a.due, a.event->uid, a.start) < std::tie(b.due, b.event->uid, b.start);
    });
    return due;
}

std::optional<int64_t> nextDue(const std::vector<Event>& events, int64_t after, int64_t until) {
    // Widening spans: the next reminder is usually near, and a near span is cheap to expand.
    int64_t from = after;
    for (int64_t span = kDay; from < until; span *= 8) {
        const int64_t to = std::min(until, from + span);
        std::vector<DueReminder> due = remindersDue(events, from, to);
        if (!due.empty())
            return due.front().due;
        from = to;
    }
    return std::nullopt;
}

}  // namespace agenda
