// Prints the occurrences of the events of an iCalendar file whose starts lie in a range of
// days of the viewer's zone (TZ), one a line: UID, then the start's date for an all-day
// event or its instant in UTC for a timed one. What the interoperability test compares
// with another program's expansion. Usage: agenda_occurrences FILE FIRST LAST (YYYY-MM-DD)
#include "agenda/Expansion.h"
#include "agenda/Ical.h"
#include "agenda/Zones.h"
#include "engine/calendar_days.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int64_t dayOf(const char* iso) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(iso, "%d-%d-%d", &y, &m, &d) != 3)
        return 0;
    return calendar_days::dayNumber(y, m, d);
}

std::string dateText(int64_t day) {
    calendar_days::Ymd ymd = calendar_days::fromDayNumber(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
    return text;
}

std::string utcText(int64_t instant) {
    std::time_t t = static_cast<std::time_t>(instant);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: agenda_occurrences FILE FIRST LAST\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    agenda::Reading reading = agenda::readCalendar(text.str());
    for (const agenda::Problem& problem : reading.problems)
        std::cerr << "line " << problem.line << ": " << problem.reason << "\n";
    const int64_t first = dayOf(argv[2]);
    const int64_t last = dayOf(argv[3]);
    std::vector<std::string> lines;
    for (const agenda::Event& event : reading.events)
        for (const agenda::Occurrence& o : agenda::occurrences(event, first, last)) {
            if (o.start.day < first)
                continue;
            lines.push_back(event.uid + " " +
                            (o.details->allDay ? dateText(o.start.day) : utcText(agenda::instantOf(o.start))));
        }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        std::cout << line << "\n";
    return 0;
}
