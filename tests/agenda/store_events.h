// The events the store's kill test saves: each names its number and version in its title
// and repeats them through notes long enough that a torn write would show.
#pragma once

#include "agenda/Event.h"
#include "engine/calendar_days.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace store_events {

inline std::string notesOf(int k, int version) {
    std::string notes;
    for (int i = 0; i < 400; ++i)
        notes += "事件 " + std::to_string(k) + " 第 " + std::to_string(version) + " 版\n";
    return notes;
}

inline agenda::Event eventOf(int k, int version) {
    agenda::Event event;
    event.uid = "event-" + std::to_string(k);
    event.details.title = "event " + std::to_string(k) + " version " + std::to_string(version);
    event.details.start = {calendar_days::dayNumber(2024, 2, 10) + k, 0};
    event.details.end = {event.details.start.day + 1, 0};
    event.details.notes = notesOf(k, version);
    event.recurrence.kind = agenda::Recurrence::Kind::LunarYearly;
    event.recurrence.months = {{1, false}};
    event.recurrence.days = {1 + k % 30};
    event.recurrence.skip = lunar_calendar::Skip::Backward;
    return event;
}

// The number and version an event's title names; none for a title of another shape.
inline std::optional<std::pair<int, int>> versionOf(const agenda::Event& event) {
    int k = 0, version = 0;
    if (std::sscanf(event.details.title.c_str(), "event %d version %d", &k, &version) != 2)
        return std::nullopt;
    return std::make_pair(k, version);
}

}  // namespace store_events
