// Local dates and times to and from libical's times. Private to the agenda library.
#pragma once

#include "agenda/Event.h"
#include "agenda/Libical.h"

#include <optional>

namespace agenda::ical {

// A floating (local) time, or a date for an all-day event.
icaltimetype icalTimeOf(const DateTime& t, bool allDay);

// The local date and time of `t`: a date or a floating time as it is, a UTC time or one
// of `zone` converted to the local time zone. None for a time that is no date, or outside
// the years 100..3000 (the day numbers' first, libical's last).
std::optional<DateTime> localOf(icaltimetype t, const icaltimezone* zone);

}  // namespace agenda::ical
