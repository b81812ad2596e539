// Small helpers shared by the agenda tests.
#pragma once

#include "agenda/Event.h"
#include "agenda/Expansion.h"
#include "engine/calendar_days.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace agenda_test {

inline int64_t day(int y, int m, int d) { return calendar_days::dayNumber(y, m, d); }

inline std::string isoOf(int64_t n) {
    calendar_days::Ymd d = calendar_days::fromDayNumber(n);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// The filter is on days covered, not on days started, so the result can hold a day before `first`:
// a trip from the 8th to the 11th asked for on the 11th alone gives the 8th.
inline std::vector<std::string> startDays(const agenda::Event& event, int64_t first, int64_t last) {
    std::vector<std::string> days;
    for (const agenda::Occurrence& o : agenda::occurrences(event, first, last))
        days.push_back(isoOf(o.start.day));
    return days;
}

// The end is exclusive: minute 0 of the next day, so the event covers `startDay` alone.
inline agenda::Event allDayEvent(int64_t startDay) {
    agenda::Event event;
    event.uid = "test";
    event.details.title = "test";
    event.details.start = {startDay, 0};
    event.details.end = {startDay + 1, 0};
    return event;
}

inline std::string readText(const std::string& path) {
    // Binary mode keeps each CR LF as it stands in the file on every platform.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace agenda_test
