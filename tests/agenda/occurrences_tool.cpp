// Prints the start of every occurrence of each event of an iCalendar file from 1901 to
// 2100, one "UID<TAB>YYYY-MM-DD[THH:MM]" a line: this program's own expansion, for tests
// that compare what other programs read.
#include "agenda/Expansion.h"
#include "agenda/Ical.h"
#include "engine/calendar_days.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: agenda_occurrences FILE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    agenda::Reading reading = agenda::readCalendar(text.str());
    for (const agenda::Problem& problem : reading.problems)
        std::fprintf(stderr, "%d: %s\n", problem.line, problem.reason.c_str());
    const int64_t first = calendar_days::dayNumber(1901, 1, 1);
    const int64_t last = calendar_days::dayNumber(2100, 12, 31);
    for (const agenda::Event& event : reading.events)
        for (const agenda::Occurrence& o : agenda::occurrences(event, first, last)) {
            calendar_days::Ymd d = calendar_days::fromDayNumber(o.start.day);
            if (o.details->allDay)
                std::printf("%s\t%04d-%02d-%02d\n", event.uid.c_str(), d.year, d.month, d.day);
            else
                std::printf("%s\t%04d-%02d-%02dT%02d:%02d\n", event.uid.c_str(), d.year, d.month,
                            d.day, o.start.minute / 60, o.start.minute % 60);
        }
    return reading.problems.empty() ? 0 : 1;
}
