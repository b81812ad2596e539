// The user's own events: what one event is (title, times as written, each in its zone, notes,
// reminder, recurrence and its exceptions), independent of how it is stored. Plain C++;
// the iCalendar files are Ical.h's, the expansion into days Expansion.h's.
#pragma once

#include "engine/lunar_calendar.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace agenda {

// The name of a time's zone (a TZID), each name kept once for the whole program: times are
// copied by the thousand, the zones they name are few. Empty for none.
class ZoneName {
public:
    ZoneName() = default;
    ZoneName(const std::string& name);  // NOLINT: a name is a zone name
    ZoneName(const char* name) : ZoneName(std::string(name)) {}  // NOLINT

    const std::string& str() const;
    operator const std::string&() const { return str(); }  // NOLINT
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return name_ == nullptr; }

    // One string per name: the same name is the same pointer.
    friend bool operator==(const ZoneName& a, const ZoneName& b) { return a.name_ == b.name_; }
    friend std::strong_ordering operator<=>(const ZoneName& a, const ZoneName& b) {
        return a.name_ == b.name_ ? std::strong_ordering::equal : a.str().compare(b.str()) <=> 0;
    }

private:
    const std::string* name_ = nullptr;
};

// A date and time as the wall clock of its own zone shows it: a day number (days since
// 1899-12-30), the minute and second of that day, and whose clock it is: floating (the
// viewer's, whatever it is), UTC, or a named zone (an IANA name, or a TZID the event's
// file defines). The order is the wall clock's, meaningful between times of one zone;
// times of different zones compare through their instants (Zones.h).
struct DateTime {
    enum class Kind : uint8_t { Floating, Utc, Zoned };
    int64_t day = 0;
    int32_t minute = 0;  // 0..1439; 0 for all-day events
    int32_t second = 0;  // 0..59
    Kind kind = Kind::Floating;
    ZoneName zone = {};  // Zoned only: the TZID

    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

struct Reminder {
    enum class Kind { None, AtStart, Before };
    enum class Unit { Minutes, Hours, Days };
    Kind kind = Kind::None;
    int32_t amount = 0;  // how many units before the start, for Before; at least 1
    Unit unit = Unit::Minutes;

    friend bool operator==(const Reminder&, const Reminder&) = default;
};

enum class Frequency { Daily, Weekly, Monthly, Yearly };

// A lunar month of a rule: regular month `month`, or the leap month after it.
struct LunarMonth {
    int32_t month = 1;  // 1..12
    bool leap = false;

    friend bool operator==(const LunarMonth&, const LunarMonth&) = default;
};

struct Recurrence {
    // Gregorian: any RFC 5545 rule, expanded by libical. LunarYearly: the given lunar days
    // of the given lunar months every `interval` lunar years. LunarMonthly: the given days
    // of every `interval`-th lunar month, leap months counted as months.
    enum class Kind { None, Gregorian, LunarYearly, LunarMonthly };
    Kind kind = Kind::None;
    Frequency frequency = Frequency::Yearly;  // Gregorian only
    int32_t interval = 1;
    std::optional<int32_t> count;   // occurrences in all, the first (the start) included
    std::optional<DateTime> until;  // the last start allowed (Gregorian, as RFC 7529 says)
    std::vector<LunarMonth> months; // LunarYearly
    std::vector<int32_t> days;      // lunar days 1..30, or -1 for the month's last day
    lunar_calendar::Skip skip = lunar_calendar::Skip::Omit;  // what RFC 7529 says when absent

    // The rule's text as read from a file (the value of RRULE). While the fields above
    // still say what it says, it is written back unchanged: other programs' parts (BYDAY,
    // WKST, an X- part) and the order of parts stay as they were.
    std::string text;

    friend bool operator==(const Recurrence&, const Recurrence&) = default;
};

// What one occurrence shows: the event itself, or one occurrence it moved (RECURRENCE-ID).
struct Details {
    std::string title;
    bool allDay = true;
    DateTime start;
    DateTime end;  // all-day: the day after the last day; timed: the end itself
    bool endByDuration = false;  // the file gave a DURATION, not a DTEND: written so again
    std::string notes;
    Reminder reminder;
    // Lines of the file this program does not model (unknown properties, X- properties,
    // attendees, further alarms), unfolded, in their order, written back as they were.
    std::vector<std::string> keptLines;
    // The alarm the reminder was read from, unfolded; written back while it says the same.
    std::vector<std::string> alarmLines;

    friend bool operator==(const Details&, const Details&) = default;
};

struct MovedOccurrence {
    DateTime recurrenceId;  // the start the rule gives it
    Details details;
    // RANGE=THISANDFUTURE: the change holds for every later occurrence too (the same
    // shift of the start, the same details), until another such change.
    bool thisAndFuture = false;

    friend bool operator==(const MovedOccurrence&, const MovedOccurrence&) = default;
};

struct Event {
    std::string uid;
    Details details;
    Recurrence recurrence;
    std::vector<DateTime> excluded;  // EXDATE: starts the rule gives that do not occur
    std::vector<DateTime> added;     // RDATE: starts beside the rule's
    // RDATE;VALUE=PERIOD: occurrences with their own ends, read from the RDATE lines kept
    // in details.keptLines (and written through them).
    struct Period {
        DateTime start;
        DateTime end;
        friend bool operator==(const Period&, const Period&) = default;
    };
    std::vector<Period> periods;
    std::vector<MovedOccurrence> moved;
    // RRULE values beyond the first (RFC 5545 allows several), as read; their occurrences
    // join the first rule's.
    std::vector<std::string> moreRules;
    // The VTIMEZONE texts (unfolded lines, CRLF-ended) of the zones its times name that the
    // system's time-zone database does not know, by TZID, written back with the event.
    std::map<std::string, std::string> zones;

    friend bool operator==(const Event&, const Event&) = default;
};

}  // namespace agenda
