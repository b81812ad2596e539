// A recurrence to and from the text of an RRULE value (RFC 5545, with RFC 7529's RSCALE
// and SKIP for the lunar rules).
#pragma once

#include "agenda/Event.h"

#include <optional>
#include <string>

namespace agenda {

// The recurrence RRULE value `text` says for an event whose first occurrence is
// `details.start`; a lunar rule without BYMONTH or BYMONTHDAY takes the start's lunar
// month or day. The text itself is kept in the result. None, with the reason in
// *problem, for a rule that cannot be read or that this program cannot expand (another
// calendar than the Chinese one, a lunar rule with parts beyond months and days).
std::optional<Recurrence> readRule(const std::string& text, const Details& details, std::string* problem);

// The RRULE value to write: the text as read while it still says what the fields say,
// otherwise the fields written afresh (a lunar rule as
// "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=1;SKIP=BACKWARD"). Empty for none.
std::string ruleTextOf(const Recurrence& rule, const Details& details);

}  // namespace agenda
