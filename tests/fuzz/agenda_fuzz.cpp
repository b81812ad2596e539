// libFuzzer target for the agenda's iCalendar reader and writer: any text, through
// readCalendar, and what it read through writeCalendar and readCalendar again. Checked:
// - what the program wrote it reads back with no problem, each event as itself by the
//   store's rule before it writes a file (writing may add what RFC 5545 requires, a
//   DTSTAMP), and the same events once more after a second round;
// - every event expands over the month of its start and a month far from it, and every
//   occurrence covers a day of the range asked for;
// - nothing aborts, leaks or reads out of bounds (the sanitizers).
// A broken check aborts, so libFuzzer keeps the input that shows it. Seeds: the
// iCalendar fixtures in tests/data/agenda.
#include "agenda/Expansion.h"
#include "agenda/Ical.h"
#include "agenda/store/ReadBack.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "agenda_fuzz: %s\n", what);
        std::abort();
    }
}

void expandAround(const agenda::Event& event) {
    for (int64_t first : {event.details.start.day - 3, event.details.start.day + 3650}) {
        for (const agenda::Occurrence& o : agenda::occurrences(event, first, first + 41)) {
            check(o.start.day <= first + 41, "an occurrence after the range");
            check(agenda::lastDayOf(o.details->allDay, o.start, o.end) >= first, "an occurrence before the range");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    agenda::Reading first = agenda::readCalendar(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const agenda::Event& event : first.events)
        expandAround(event);
    agenda::Reading second = agenda::readCalendar(agenda::writeCalendar(first.events));
    check(second.problems.empty(), "a problem in what the program wrote");
    check(second.events.size() == first.events.size(), "events lost or gained in writing");
    for (std::size_t i = 0; i < first.events.size(); ++i) {
        const std::string difference = agenda::differenceOnceWritten(first.events[i], second.events[i]);
        if (!difference.empty())
            std::fprintf(stderr, "agenda_fuzz: %s differs\n", difference.c_str());
        check(difference.empty(), "an event that does not read back as itself");
    }
    agenda::Reading third = agenda::readCalendar(agenda::writeCalendar(second.events));
    check(third.problems.empty() && third.events == second.events, "a second round trip changed the events");
    return 0;
}
