// Dates and times to and from libical's times, and the zones they name. Private to the
// agenda library.
#pragma once

#include "agenda/Event.h"
#include "agenda/Libical.h"

#include <optional>
#include <string>

namespace agenda::ical {

// libical's time of `t`, its wall clock as it is: a date for an all-day event, UTC marked
// as UTC, a zoned or floating time without a zone (the TZID parameter is the writer's).
icaltimetype icalTimeOf(const DateTime& t, bool allDay);

// The date and time `t` says, in the zone it names: `tzid` (its parameter, or none). None
// for a time that is no date, or outside the years 100..3000 (the day numbers' first,
// libical's last).
std::optional<DateTime> dateTimeOf(icaltimetype t, const char* tzid);

// The zone a TZID names: the system's time-zone database by IANA name (also libical's
// "/freeassociation.sourceforge.net/" form), else a definition registered from a file,
// else a Windows zone name's IANA zone by the CLDR table. None for a zone no one defines.
const icaltimezone* zoneNamed(const std::string& tzid);

// Whether the system's database knows the zone by this very name.
bool systemKnows(const std::string& tzid);

// The IANA name the system knows a Windows or libical-prefixed zone name by; empty for
// any other name.
std::string ianaNameOf(const std::string& tzid);

// Makes a file's own VTIMEZONE (its text, one component) the definition of its TZID;
// false when libical cannot take it.
bool registerZone(const std::string& tzid, const std::string& text);

}  // namespace agenda::ical
