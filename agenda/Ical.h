// Events to and from iCalendar text (RFC 5545, lunar rules as RFC 7529 writes them),
// read and written through libical. Whatever this program does not model is kept as it
// was read and written back: unknown and X- properties, other programs' alarms, a rule's
// own text.
#pragma once

#include "agenda/Event.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace agenda {

// A part of the text that could not be read: its first line (1-based) and why.
struct Problem {
    int line = 0;
    std::string reason;  // UTF-8, for the user
};

struct Reading {
    std::vector<Event> events;  // every event kept, in the order of the text
    std::vector<Problem> problems;  // each event left out, and text outside any event
    // Each part left out of an event that is kept, and each kind of component skipped:
    // what an import names, while the events read are whole as this program keeps them.
    std::vector<Problem> notices;
};

// The longest content line read, unfolded: far beyond any text a person writes. A longer
// one is not read, and the event holding it is left out with its line named.
inline constexpr std::size_t kMaxLineBytes = 1 << 20;

// The problems and the notices together, by line: all that an import of the text leaves out.
std::vector<Problem> leftOut(const Reading& reading);

// Reads every VEVENT of the text's calendars. A property that cannot be read (an EXDATE,
// an RDATE, the end, an alarm's TRIGGER), an end before the start and a rule in another
// calendar than the Chinese or the Gregorian one are noticed and left out, the event kept:
// an end before the start read as none; such a rule's line, or a date that cannot be read,
// kept as it came (the event on its start alone). An event without a readable start or
// rule is left out and named. Components other than events and time zones are noticed by
// kind and count. Times stay as
// written: floating, UTC, or in their TZID's zone (the file's own VTIMEZONE kept for a
// zone the system does not know; a Windows zone name without one taken as its IANA zone);
// a VTIMEZONE that changes within a day is named and not used.
Reading readCalendar(std::string_view text);

// One VCALENDAR with the events, each with the occurrences it moved, and a VTIMEZONE for
// every zone their times name.
std::string writeCalendar(const std::vector<Event>& events);

}  // namespace agenda
