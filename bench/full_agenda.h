// The agenda the benchmarks measure with: 1,000 events as a long-kept agenda holds them.
#pragma once

#include "agenda/Event.h"
#include "agenda/RuleText.h"
#include "engine/calendar_days.h"

#include <string>
#include <vector>

namespace bench {

using agenda::Event;
using agenda::Recurrence;
using lunar_calendar::Skip;

inline Event allDay(int64_t day) {
    Event event;
    event.uid = "bench-" + std::to_string(day);
    event.details.title = "bench";
    event.details.start = {day, 0};
    event.details.end = {day + 1, 0};
    return event;
}

inline Event lunarYearly(int64_t start, int32_t month, bool leap, int32_t day, Skip skip) {
    Event event = allDay(start);
    event.recurrence.kind = Recurrence::Kind::LunarYearly;
    event.recurrence.months = {{month, leap}};
    event.recurrence.days = {day};
    event.recurrence.skip = skip;
    return event;
}

// 1,000 events as a long-kept agenda holds them: 100 lunar rules (yearly birthdays and
// memorial days of every skip, monthly 初一/十五), 300 Gregorian rules, 600 single events
// spread over the years. The Gregorian rules are those the program writes (FREQ with
// INTERVAL, COUNT or UNTIL), or with `imported` rules of other programs' shape (BYDAY,
// BYMONTHDAY), which go through libical's iterator.
inline std::vector<Event> fullAgenda(bool imported) {
    std::vector<Event> events;
    const int64_t base = calendar_days::dayNumber(1960, 1, 1);
    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 0) {
            Event monthly = allDay(base + i * 97);
            monthly.recurrence.kind = Recurrence::Kind::LunarMonthly;
            monthly.recurrence.days = {1, 15};
            events.push_back(monthly);
        } else {
            events.push_back(lunarYearly(base + i * 131, 1 + i % 12, i % 7 == 0, 1 + (i * 7) % 30,
                                         static_cast<Skip>(i % 3)));
        }
    }
    static const char* const written[] = {"FREQ=WEEKLY", "FREQ=MONTHLY", "FREQ=YEARLY",
                                          "FREQ=WEEKLY;COUNT=20", "FREQ=DAILY;INTERVAL=3"};
    static const char* const others[] = {
        "FREQ=WEEKLY;BYDAY=MO,WE", "FREQ=MONTHLY;BYMONTHDAY=15", "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
        "FREQ=WEEKLY;COUNT=20;BYDAY=FR", "FREQ=MONTHLY;BYDAY=-1FR"};
    for (int i = 0; i < 300; ++i) {
        Event event = allDay(calendar_days::dayNumber(2000 + i % 24, 1 + i % 12, 1 + i % 28));
        event.recurrence =
            *agenda::readRule((imported ? others : written)[i % 5], event.details, nullptr);
        events.push_back(event);
    }
    for (int i = 0; i < 600; ++i)
        events.push_back(allDay(calendar_days::dayNumber(2020, 1, 1) + i * 3));
    return events;
}

} // namespace bench
