// Lunar events in the form programs without RFC 7529 read (phones, web calendars, CalDAV
// servers such as Radicale): DTSTART on the first occurrence, every later occurrence in
// RDATE up to the engine's last year, the rule itself in X-CHENGXING-LUNAR-RRULE (escaped
// as TEXT) so that it comes back lunar. Plain C++.
#pragma once

#include "agenda/Event.h"

#include <string>

namespace agenda {

inline constexpr const char* kLunarRuleProperty = "X-CHENGXING-LUNAR-RRULE";
inline constexpr const char* kLunarEditedProperty = "X-CHENGXING-LUNAR-EDITED";

// The event as it is written for others; `rscale`: the reader takes RFC 7529 rules itself
// (a calendar whose supported-rscale-set lists chinese, an export asked for so), and then
// the event goes as it is.
Event toPortableForm(const Event& event, bool rscale);

// The event as it is kept here: one whose dates are still its lunar rule's is a lunar
// event again; one whose dates were changed elsewhere keeps them and is marked
// X-CHENGXING-LUNAR-EDITED:TRUE.
Event fromPortableForm(const Event& event);

// RFC 5545 TEXT escaping (backslash, semicolon, comma, newline) and its reverse.
std::string escapeText(const std::string& text);
std::string unescapeText(const std::string& text);

// The value of the first kept line named `name` (unfolded), or empty.
std::string keptValue(const Details& details, const std::string& name);

} // namespace agenda
