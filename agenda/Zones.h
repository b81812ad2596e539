// Instants of dates and times, and the viewer's zone. Plain C++; zones are libical's over
// the system's time-zone database, the viewer's is the C library's (TZ, else
// /etc/localtime), read again at every call so a zone changed since counts.
#pragma once

#include "agenda/Event.h"

#include <cstdint>
#include <string>

namespace agenda {

// The instant (seconds since 1970, UTC) of a time: UTC as UTC, a zoned time in its zone,
// a floating time or a date (and a time in a zone no one defines) in the viewer's zone.
// Of a wall time the clocks skip (the hour a change to summer time leaves out) the
// instant the clock shows it after the skip, 02:30 as 03:30; of one shown twice the earlier.
int64_t instantOf(const DateTime& t);

// The viewer's (floating) date and time of an instant.
DateTime localOf(int64_t instant);

// The wall clock of `like`'s zone at an instant, of `like`'s kind and zone.
DateTime inZoneOf(int64_t instant, const DateTime& like);

// The IANA name of the viewer's zone (TZ, /etc/timezone or the link /etc/localtime), or
// empty when it has none the system's database knows.
std::string localZoneName();

}  // namespace agenda
