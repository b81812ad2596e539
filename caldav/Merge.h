// Three-way merge of an event changed both here and on the server, property by property
// against the copy both started from. Plain C++.
#pragma once

#include "agenda/Event.h"

#include <optional>

namespace caldav {

inline constexpr const char* kConflictProperty = "X-CHENGXING-CONFLICT-OF";

// What a conflict copy's title ends with.
inline constexpr const char* kConflictCopySuffix = "（冲突副本）";

struct Merged {
    agenda::Event event; // what both sides keep under the event's UID
    // The local version, under a UID of its own and marked X-CHENGXING-CONFLICT-OF, when
    // both sides changed the same property differently (the server's value then wins).
    std::optional<agenda::Event> conflictCopy;
};

// Without a base every difference is a conflict.
Merged merge(const std::optional<agenda::Event>& base, const agenda::Event& local,
             const agenda::Event& remote);

// Equal in everything a user can see or another program kept; the stamps servers and
// clients rewrite (DTSTAMP, LAST-MODIFIED, SEQUENCE, CREATED) do not count.
bool sameEvent(const agenda::Event& a, const agenda::Event& b);

} // namespace caldav
