// Expansion of one event over a range of days.
#include "agenda/Expansion.h"

#include "agenda/GregorianRule.h"
#include "agenda/Libical.h"
#include "agenda/LunarRule.h"
#include "agenda/RuleText.h"
#include "agenda/Times.h"
#include "agenda/Zones.h"
#include "engine/calendar_days.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <tuple>

namespace agenda {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kEpochDay = calendar_days::dayNumber(1970, 1, 1);

// The wall time read as if it were UTC, and back.
int64_t wallSeconds(const DateTime& t) {
    return (t.day - kEpochDay) * kSecondsPerDay + int64_t(t.minute) * 60 + t.second;
}

DateTime withWall(int64_t wall, const DateTime& like) {
    int64_t day = wall >= 0 ? wall / kSecondsPerDay : -((-wall + kSecondsPerDay - 1) / kSecondsPerDay);
    int64_t rest = wall - day * kSecondsPerDay;  // 0..86399
    DateTime t = like;
    t.day = kEpochDay + day;
    t.minute = static_cast<int32_t>(rest / 60);
    t.second = static_cast<int32_t>(rest % 60);
    return t;
}

struct Start {
    DateTime at;  // the wall clock of the event's own zone
    std::optional<lunar_calendar::LunarDate> wanted = {};
    std::optional<int64_t> length = {};  // seconds, for a period of its own (RDATE;VALUE=PERIOD)
};

bool containsWord(const std::string& text, std::string_view word) {
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

// Whether the rule's text says more than its fields (Gregorian frequency, INTERVAL, COUNT,
// UNTIL, SKIP): parts such as BYDAY, or a frequency under a day. Its text is then parsed.
bool saysMoreThanFields(const Recurrence& rule, const Details& details) {
    if (rule.text.empty())
        return false;  // written from the fields
    bool more = containsWord(rule.text, "BY") || containsWord(rule.text, "HOURLY") ||
                containsWord(rule.text, "MINUTELY") || containsWord(rule.text, "SECONDLY");
    // A changed rule is written afresh from its fields, without the parts.
    return more && ruleTextOf(rule, details) == rule.text;
}

// A time another part of the event names (EXDATE, RDATE, RECURRENCE-ID, UNTIL) on the
// wall clock of the event's start, so that it names the same instant: a floating time
// beside a zoned start is taken in the start's zone, as RFC 5545 leaves no other reading.
DateTime onStartClock(DateTime t, const DateTime& start, bool allDay) {
    // Beside dates a zoned time names its own day; a UTC one (Outlook's UNTIL of an
    // all-day rule, the start of the last day in its zone) the viewer's day of its instant.
    if (allDay)
        return {t.kind == DateTime::Kind::Utc ? localOf(instantOf(t)).day : t.day};
    if (t.kind == DateTime::Kind::Floating && start.kind != DateTime::Kind::Floating) {
        t.kind = start.kind;
        t.zone = start.zone;
    }
    if (t.kind == start.kind && t.zone == start.zone)
        return t;
    return inZoneOf(instantOf(t), start);
}

std::vector<Start> startsOfShape(const GregorianShape& shape, const Details& details, int64_t firstDay,
                                 int64_t lastDay, int64_t& steps) {
    std::vector<DateTime> days = shapeStarts(shape, details.start, firstDay, lastDay, steps);
    std::vector<Start> starts;
    starts.reserve(days.size());
    for (DateTime& at : days)
        starts.push_back({std::move(at)});
    return starts;
}

template <std::size_t N>
bool isEmpty(const short (&parts)[N]) {
    return parts[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

bool hasByParts(const icalrecurrencetype& r) {
    return !isEmpty(r.by_second) || !isEmpty(r.by_minute) || !isEmpty(r.by_hour) || !isEmpty(r.by_day) ||
           !isEmpty(r.by_month_day) || !isEmpty(r.by_year_day) || !isEmpty(r.by_week_no) ||
           !isEmpty(r.by_month) || !isEmpty(r.by_set_pos);
}

// Seconds between two periods of a frequency under a day; 0 for the others.
int64_t subDailyStep(const icalrecurrencetype& r) {
    int64_t interval = std::max<int64_t>(r.interval, 1);
    switch (r.freq) {
    case ICAL_HOURLY_RECURRENCE: return interval * 3600;
    case ICAL_MINUTELY_RECURRENCE: return interval * 60;
    case ICAL_SECONDLY_RECURRENCE: return interval;
    default: return 0;
    }
}

struct Range {
    int64_t firstDay = 0;   // days of the event's own clock
    int64_t lastDay = 0;
    int64_t fromWall = 0;   // the earliest start that can reach the range, on that clock
};

// Starts of a rule libical's iterator expands. A rule under a day goes straight to the
// last of its periods (on the start's wall clock) before the range: its periods are whole
// hours, minutes or seconds after the start, so the rule from there gives what it gives
// from the start. COUNT then counts the periods skipped, one occurrence each, which only a
// rule without BY parts allows (the reader refuses the others with a large COUNT).
std::vector<Start> iteratedStarts(icalrecurrencetype rule, const Details& details, const DateTime& until,
                                  bool hasUntil, const Range& range, int64_t& steps) {
    std::vector<Start> starts;
    const int64_t firstDay = range.firstDay;
    const int64_t lastDay = range.lastDay;
    DateTime from = details.start;
    const int64_t step = subDailyStep(rule);
    const int64_t rangeWall = range.fromWall;
    if (step > 0 && rangeWall > wallSeconds(from) && (rule.count == 0 || !hasByParts(rule))) {
        int64_t periods = (rangeWall - wallSeconds(from)) / step;
        if (rule.count > 0) {
            if (periods >= rule.count)
                return starts;
            rule.count -= static_cast<int>(periods);
        }
        from = withWall(wallSeconds(from) + periods * step, from);
    }
    // libical iterates on the wall clock; the zone is ours to apply.
    DateTime wall = from;
    wall.kind = DateTime::Kind::Floating;
    ical::RecurIterator iterator(icalrecur_iterator_new(rule, ical::icalTimeOf(wall, details.allDay)));
    if (!iterator)
        return starts;
    if (step == 0 && rule.count == 0 && firstDay > from.day)
        icalrecur_iterator_set_start(iterator.get(), ical::icalTimeOf({firstDay, 0}, details.allDay));
    for (; steps < kMaxRuleSteps; ++steps) {
        icaltimetype t = icalrecur_iterator_next(iterator.get());
        if (icaltime_is_null_time(t))
            break;
        DateTime at = from;
        at.day = calendar_days::dayNumber(t.year, t.month, t.day);
        at.minute = details.allDay ? 0 : t.hour * 60 + t.minute;
        at.second = details.allDay ? 0 : std::min(t.second, 59);
        if (at.day > lastDay || (hasUntil && at > until))
            break;
        if (at.day >= firstDay)
            starts.push_back({at, {}});
    }
    return starts;
}

// Starts of a Gregorian rule from firstDay to lastDay (days of the event's own clock):
// the common shapes by day arithmetic, the others by libical's iterator. libical changes
// the rule while it iterates, so it gets its own copy of the text.
std::vector<Start> gregorianStarts(const Event& event, const Recurrence& asRead, const Recurrence& rule,
                                   const Range& range, int64_t& steps) {
    const Details& details = event.details;
    const int64_t firstDay = range.firstDay;
    const int64_t lastDay = range.lastDay;
    if (!saysMoreThanFields(asRead, details)) {
        GregorianShape shape;
        shape.frequency = rule.frequency;
        shape.interval = std::max(rule.interval, 1);
        shape.count = rule.count;
        shape.until = rule.until;
        shape.skip = rule.skip;
        return startsOfShape(shape, details, firstDay, lastDay, steps);
    }
    ical::quietErrors();
    std::string text = rule.text;
    ical::ParsedRule parsed(text.c_str());
    if (parsed.value.freq == ICAL_NO_RECURRENCE)
        return {};
    if (std::optional<GregorianShape> shape = shapeOf(parsed.value, rule))
        return startsOfShape(*shape, details, firstDay, lastDay, steps);
    // RSCALE=GREGORIAN says what no RSCALE says; libical's RSCALE path is not used. UNTIL
    // is compared here, on the start's clock, whatever zone the rule wrote it in.
    icalrecurrencetype gregorian = parsed.value;
    gregorian.rscale = nullptr;
    gregorian.until = icaltime_null_time();
    return iteratedStarts(gregorian, details, rule.until.value_or(DateTime{}), rule.until.has_value(), range, steps);
}

std::vector<Start> ruleStarts(const Event& event, const Recurrence& asRead, const Range& range, int64_t& steps) {
    const Details& details = event.details;
    const int64_t firstDay = range.firstDay;
    const int64_t lastDay = range.lastDay;
    // UNTIL on the start's clock; the rule is copied only when that changes it.
    std::optional<Recurrence> moved;
    if (asRead.until) {
        DateTime until = onStartClock(*asRead.until, details.start, details.allDay);
        if (until != *asRead.until) {
            moved = asRead;
            moved->until = until;
        }
    }
    const Recurrence& rule = moved ? *moved : asRead;
    switch (rule.kind) {
    case Recurrence::Kind::None:
        if (details.start.day >= firstDay && details.start.day <= lastDay)
            return {{details.start, {}}};
        return {};
    case Recurrence::Kind::Gregorian:
        return gregorianStarts(event, asRead, rule, range, steps);
    case Recurrence::Kind::LunarYearly:
    case Recurrence::Kind::LunarMonthly:
        break;
    }
    std::vector<Start> starts;
    for (const LunarStart& start : lunarStarts(rule, details.start.day, details.start.minute, firstDay, lastDay)) {
        DateTime at = details.start;
        at.day = start.day;
        starts.push_back({at, start.wanted});
    }
    return starts;
}

// The rule's starts and the added ones (RDATE), in order, each once.
std::vector<Start> startsOf(const Event& event, const Range& range, int64_t& steps) {
    const int64_t firstDay = range.firstDay;
    const int64_t lastDay = range.lastDay;
    std::vector<Start> starts = ruleStarts(event, event.recurrence, range, steps);
    for (const std::string& text : event.moreRules)
        if (std::optional<Recurrence> rule = readRule(text, event.details, nullptr)) {
            std::vector<Start> more = ruleStarts(event, *rule, range, steps);
            starts.insert(starts.end(), more.begin(), more.end());
        }
    if (event.added.empty() && event.periods.empty() && event.moreRules.empty())
        return starts;
    for (const DateTime& added : event.added) {
        DateTime at = onStartClock(added, event.details.start, event.details.allDay);
        if (at.day >= firstDay && at.day <= lastDay)
            starts.push_back({at, {}, {}});
    }
    for (const Event::Period& period : event.periods) {
        DateTime at = onStartClock(period.start, event.details.start, event.details.allDay);
        if (at.day >= firstDay && at.day <= lastDay)
            starts.push_back({at, {}, std::max<int64_t>(instantOf(period.end) - instantOf(period.start), 0)});
    }
    // All on the start's clock: day, minute and second order them.
    std::stable_sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) {
        return std::tie(a.at.day, a.at.minute, a.at.second) < std::tie(b.at.day, b.at.minute, b.at.second);
    });
    starts.erase(std::unique(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.at == b.at; }),
                 starts.end());
    return starts;
}

// An occurrence cancelled by a RECURRENCE-ID with STATUS:CANCELLED, as calendar
// servers write a cancelled occurrence of a meeting.
bool isCancelled(const Details& details) {
    return std::any_of(details.keptLines.begin(), details.keptLines.end(), [](const std::string& line) {
        return line.size() == 16 && containsWord(line, "STATUS:CANCELLED");
    });
}

// What the viewer's clock shows of a time: a date as it is, any other through its instant.
DateTime shown(const DateTime& t, bool allDay) { return allDay ? DateTime{t.day} : localOf(instantOf(t)); }

}  // namespace

int64_t lastDayOf(bool allDay, const DateTime& start, const DateTime& end) {
    if (end <= start)
        return start.day;
    if (allDay || (end.minute == 0 && end.second == 0))
        return end.day - 1;
    return end.day;
}

void appendOccurrences(const Event& event, int64_t firstDay, int64_t lastDay, std::vector<Occurrence>& out,
                       int64_t* steps) {
    const Details& details = event.details;
    const bool allDay = details.allDay;
    const DateTime& start = details.start;
    // The event's own clock may run up to a day either side of the viewer's.
    const bool ownClock = !allDay && start.kind != DateTime::Kind::Floating;
    const int64_t margin = ownClock ? 2 : 0;
    // A floating time is on the viewer's clock already: shown as it is, its end by the wall.
    const bool floating = !allDay && start.kind == DateTime::Kind::Floating &&
                          details.end.kind == DateTime::Kind::Floating;
    const int64_t duration = allDay     ? (details.end.day - start.day) * kSecondsPerDay
                             : floating ? std::max<int64_t>(wallSeconds(details.end) - wallSeconds(start), 0)
                                        : std::max<int64_t>(instantOf(details.end) - instantOf(start), 0);
    // An occurrence that starts before the range may still cover its first days.
    const DateTime firstStart = allDay || floating ? start : shown(start, allDay);
    const DateTime firstEnd = allDay || floating ? details.end : shown(details.end, allDay);
    const int64_t span = std::max<int64_t>(lastDayOf(allDay, firstStart, firstEnd) - firstStart.day, 0);
    std::vector<DateTime> excluded;
    for (const DateTime& t : event.excluded)
        excluded.push_back(onStartClock(t, start, allDay));
    std::vector<DateTime> movedIds;
    // The changes to this and every later occurrence, by the start they take effect at.
    std::vector<std::pair<DateTime, const MovedOccurrence*>> fromThenOn;
    for (const MovedOccurrence& moved : event.moved) {
        movedIds.push_back(onStartClock(moved.recurrenceId, start, allDay));
        if (moved.thisAndFuture)
            fromThenOn.push_back({movedIds.back(), &moved});
    }
    std::sort(fromThenOn.begin(), fromThenOn.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    auto named = [&](const std::vector<DateTime>& list, const DateTime& at) {
        return std::any_of(list.begin(), list.end(), [&](const DateTime& t) {
            return allDay ? t.day == at.day : t == at;
        });
    };
    int64_t work = 0;
    std::size_t first = out.size();
    // Where a rule under a day may skip to: the range's first instant, less the duration.
    const int64_t fromWall = ownClock ? wallSeconds(inZoneOf(instantOf(DateTime{firstDay}) - duration, start))
                                      : wallSeconds(DateTime{firstDay}) - duration;
    const Range range{firstDay - span - margin, lastDay + margin, fromWall};
    for (const Start& s : startsOf(event, range, work)) {
        if (named(excluded, s.at) || named(movedIds, s.at))
            continue;
        // The latest change from then on before it, if any: its details, its shift.
        auto change = std::upper_bound(fromThenOn.begin(), fromThenOn.end(), s.at,
                                       [](const DateTime& at, const auto& c) { return at < c.first; });
        const MovedOccurrence* from = change == fromThenOn.begin() ? nullptr : std::prev(change)->second;
        const Details& shownDetails = from ? from->details : details;
        DateTime shownStart;
        DateTime shownEnd;
        if (shownDetails.allDay) {
            const int64_t shift = from ? from->details.start.day - std::prev(change)->first.day : 0;
            const int64_t days = shownDetails.end.day - shownDetails.start.day;
            shownStart = DateTime{s.at.day + shift};
            shownEnd = DateTime{s.at.day + shift + (from ? days : duration / kSecondsPerDay)};
        } else if (floating && !from) {
            const int64_t length = s.length ? *s.length : duration;
            shownStart = s.at;
            shownEnd = withWall(wallSeconds(s.at) + length, s.at);
        } else {
            const int64_t shift = from ? instantOf(from->details.start) - instantOf(std::prev(change)->first) : 0;
            const int64_t length = from     ? std::max<int64_t>(instantOf(from->details.end) - instantOf(from->details.start), 0)
                                   : s.length ? *s.length
                                              : duration;
            const int64_t instant = instantOf(s.at) + shift;
            shownStart = localOf(instant);
            shownEnd = localOf(instant + length);
        }
        if (shownStart.day <= lastDay && lastDayOf(shownDetails.allDay, shownStart, shownEnd) >= firstDay)
            out.push_back({&event, &shownDetails, s.at, std::move(shownStart), std::move(shownEnd), s.wanted});
    }
    for (const MovedOccurrence& moved : event.moved) {
        const Details& d = moved.details;
        if (isCancelled(d))
            continue;
        DateTime shownStart = shown(d.start, d.allDay);
        DateTime shownEnd = shown(d.end, d.allDay);
        if (shownStart.day <= lastDay && lastDayOf(d.allDay, shownStart, shownEnd) >= firstDay)
            out.push_back({&event, &d, moved.recurrenceId, shownStart, shownEnd, {}});
    }
    // Shown starts are all on the viewer's clock: their day, minute and second order them.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), [](const Occurrence& a, const Occurrence& b) {
        return std::tie(a.start.day, a.start.minute, a.start.second) < std::tie(b.start.day, b.start.minute, b.start.second);
    });
    if (steps)
        *steps += work;
}

std::vector<Occurrence> occurrences(const Event& event, int64_t firstDay, int64_t lastDay, int64_t* steps) {
    std::vector<Occurrence> out;
    appendOccurrences(event, firstDay, lastDay, out, steps);
    return out;
}

}  // namespace agenda
