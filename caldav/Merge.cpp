// Property-by-property merge.
#include "caldav/Merge.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace caldav {
namespace {

// Merges two diverged versions of one event against the last common one, a part at a time. parts()
// supplies a comparison and a copy for each part, and both sameEvent and merge walk that list, so
// what counts as equal is also what gets merged. The merge starts from the remote event and takes
// over parts that changed only locally. A part changed differently on both sides keeps the remote
// value, and the whole local event is returned beside it as a copy under a UID from conflictUid.
// Stamp lines such as DTSTAMP don't count as differences.
bool isStamp(const std::string& line) {
    for (const char* name : {"DTSTAMP", "LAST-MODIFIED", "SEQUENCE", "CREATED"}) {
        std::size_t n = std::char_traits<char>::length(name);
        // The character after the name must end it, so "CREATED:2024" matches but a longer name
        // such as "CREATED-BY:x" does not.
        if (line.size() > n && line.compare(0, n, name) == 0 && (line[n] == ':' || line[n] == ';'))
            return true;
    }
    return false;
}

// The remaining lines keep their order, and comparisons depend on it: the same lines in another
// order count as a change.
std::vector<std::string> withoutStamps(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [](const std::string& l) { return !isStamp(l); });
    return out;
}

// The parts of an event merged as one property each: a change to one leaves the others'
// changes on the other side standing.
struct Part {
    std::function<bool(const agenda::Event&, const agenda::Event&)> same;
    std::function<void(agenda::Event& to, const agenda::Event& from)> copy;
};

const std::vector<Part>& parts() {
    using agenda::Event;
    // A field missing from this list is neither compared nor merged: the remote value stands, and
    // sameEvent does not notice a difference.
    static const std::vector<Part> list = {
        {[](const Event& a, const Event& b) { return a.details.title == b.details.title; },
         [](Event& to, const Event& from) { to.details.title = from.details.title; }},
        {[](const Event& a, const Event& b) {
             // Start, end and all-day move together, since a start from one side with an end from
             // the other could make an event that ends before it begins.
             return a.details.allDay == b.details.allDay && a.details.start == b.details.start &&
                    a.details.end == b.details.end;
         },
         [](Event& to, const Event& from) {
             to.details.allDay = from.details.allDay;
             to.details.start = from.details.start;
             to.details.end = from.details.end;
         }},
        {[](const Event& a, const Event& b) { return a.details.notes == b.details.notes; },
         [](Event& to, const Event& from) { to.details.notes = from.details.notes; }},
        {[](const Event& a, const Event& b) {
             return a.details.reminder == b.details.reminder &&
                    a.details.alarmLines == b.details.alarmLines;
         },
         [](Event& to, const Event& from) {
             to.details.reminder = from.details.reminder;
             to.details.alarmLines = from.details.alarmLines;
         }},
        {[](const Event& a, const Event& b) {
             return a.recurrence == b.recurrence && a.excluded == b.excluded &&
                    a.added == b.added && a.moved == b.moved;
         },
         [](Event& to, const Event& from) {
             to.recurrence = from.recurrence;
             to.excluded = from.excluded;
             to.added = from.added;
             to.moved = from.moved;
         }},
        {[](const Event& a, const Event& b) {
             return withoutStamps(a.details.keptLines) == withoutStamps(b.details.keptLines);
         },
         [](Event& to, const Event& from) { to.details.keptLines = from.details.keptLines; }},
    };
    return list;
}

// A UID of its own for the conflict copy, the same each time the same local version
// meets the same conflict, so a merge done again after an interruption makes no second one.
std::string conflictUid(const agenda::Event& local) {
    // The separator keeps title "ab" with notes "c" apart from title "a" with notes "bc".
    std::string key = local.details.title + '\x1f' + local.details.notes + '\x1f' +
                      std::to_string(local.details.start.day) + ':' +
                      std::to_string(local.details.start.minute);
    uint64_t digest = 14695981039346656037ull; // FNV-1a: the same on every run and build
    for (unsigned char c : key)
        digest = (digest ^ c) * 1099511628211ull;
    // Sixteen hex digits for 64 bits, and the terminating null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    return local.uid + "-conflict-" + hex;
}

} // namespace

bool sameEvent(const agenda::Event& a, const agenda::Event& b) {
    if (a.uid != b.uid)
        return false;
    return std::all_of(parts().begin(), parts().end(), [&](const Part& p) { return p.same(a, b); });
}

Merged merge(const std::optional<agenda::Event>& base, const agenda::Event& local,
             const agenda::Event& remote) {
    // Remote parts need no copying later, because the result already holds them.
    Merged result{remote, std::nullopt};
    bool conflict = false;
    for (const Part& part : parts()) {
        if (part.same(local, remote))
            continue;
        // Without a base nobody can tell which side changed, so any difference counts as a change
        // on both and ends in a conflict copy.
        bool localChanged = !base || !part.same(*base, local);
        bool remoteChanged = !base || !part.same(*base, remote);
        // With base title "A", local "B" and remote "A", the result takes "B"; with remote "C" it
        // keeps "C" and a conflict is noted.
        if (localChanged && !remoteChanged)
            part.copy(result.event, local);
        else if (localChanged && remoteChanged)
            conflict = true;
    }
    if (conflict) {
        agenda::Event copy = local;
        copy.uid = conflictUid(local);
        // A local event that is itself a conflict copy already has this property; the old line
        // goes so that just the new one, naming its direct original, remains.
        std::erase_if(copy.details.keptLines, [](const std::string& l) {
            return l.rfind(std::string(kConflictProperty) + ":", 0) == 0 ||
                   l.rfind("DTSTAMP", 0) == 0;
        });
        copy.details.keptLines.push_back(std::string(kConflictProperty) + ":" + local.uid);
        // Beside the original in every calendar, the copy must not look the same.
        if (!copy.details.title.ends_with(kConflictCopySuffix))
            copy.details.title += kConflictCopySuffix;
        result.conflictCopy = std::move(copy);
    }
    return result;
}

} // namespace caldav
