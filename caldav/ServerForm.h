// Lunar events in the form servers without RFC 7529 accept: DTSTART on the first
// occurrence, every later occurrence in RDATE up to the engine's last year, the rule
// itself in X-CHENGXING-LUNAR-RRULE (escaped as TEXT) so that it comes back lunar.
// Plain C++.
#pragma once

#include "agenda/Event.h"

#include <string>

namespace caldav {

inline constexpr const char* kLunarRuleProperty = "X-CHENGXING-LUNAR-RRULE";
inline constexpr const char* kLunarEditedProperty = "X-CHENGXING-LUNAR-EDITED";
inline constexpr const char* kConflictProperty = "X-CHENGXING-CONFLICT-OF";

// The event as it is written to a calendar; `rscale` says the calendar reads lunar rules
// itself (its supported-rscale-set lists chinese), and then the event goes as it is.
agenda::Event toServerForm(const agenda::Event& event, bool rscale);

// The event as it is kept here: one whose dates are still its lunar rule's is a lunar
// event again; one whose dates were changed elsewhere keeps them and is marked
// X-CHENGXING-LUNAR-EDITED:TRUE.
agenda::Event fromServerForm(const agenda::Event& event);

// RFC 5545 TEXT escaping (backslash, semicolon, comma, newline) and its reverse.
std::string escapeText(const std::string& text);
std::string unescapeText(const std::string& text);

// The value of the first kept line named `name` (unfolded), or empty.
std::string keptValue(const agenda::Details& details, const std::string& name);

} // namespace caldav
