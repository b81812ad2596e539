// Whether an event written out reads back as itself: the check the store makes before it
// writes a file, and the agenda fuzzer makes on every input. Plain C++ over agenda::Event.
#pragma once

#include "agenda/Event.h"

#include <string>

namespace agenda {

// What differs between `meant` and `read`, the event read back from what writing `meant`
// gave, in words for the user ("标题", "提醒"…); empty when nothing does. Writing may add
// what RFC 5545 asks of every event (a DTSTAMP), and write the rule and the reminder's
// alarm in its own words: those are not differences.
std::string differenceOnceWritten(const Event& meant, const Event& read);

}  // namespace agenda
