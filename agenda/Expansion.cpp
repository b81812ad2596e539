// Expansion of one event over a range of days.
#include "agenda/Expansion.h"

#include "agenda/GregorianRule.h"
#include "agenda/Libical.h"
#include "agenda/LunarRule.h"
#include "agenda/RuleText.h"
#include "agenda/Times.h"
#include "engine/calendar_days.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace agenda {

namespace {

constexpr int64_t kMinutesPerDay = 24 * 60;

int64_t minutesOf(const DateTime& t) { return t.day * kMinutesPerDay + t.minute; }

DateTime dateTimeOf(int64_t minutes) {
    int64_t day = minutes >= 0 ? minutes / kMinutesPerDay : -((-minutes + kMinutesPerDay - 1) / kMinutesPerDay);
    return {day, static_cast<int32_t>(minutes - day * kMinutesPerDay)};
}

struct Start {
    DateTime at;
    std::optional<lunar_calendar::LunarDate> wanted;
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

std::vector<Start> startsOfShape(const GregorianShape& shape, const Details& details, int64_t firstDay,
                                 int64_t lastDay) {
    std::vector<Start> starts;
    for (const DateTime& at : shapeStarts(shape, details.start, firstDay, lastDay))
        starts.push_back({at, {}});
    return starts;
}

// Starts of a Gregorian rule from firstDay to lastDay: the common shapes by day
// arithmetic, the others by libical's iterator. libical changes the rule while it
// iterates, so it gets its own copy of the text.
std::vector<Start> gregorianStarts(const Event& event, int64_t firstDay, int64_t lastDay) {
    const Recurrence& rule = event.recurrence;
    if (!saysMoreThanFields(rule, event.details)) {
        GregorianShape shape;
        shape.frequency = rule.frequency;
        shape.interval = std::max(rule.interval, 1);
        shape.count = rule.count;
        shape.until = rule.until;
        shape.skip = rule.skip;
        return startsOfShape(shape, event.details, firstDay, lastDay);
    }
    ical::quietErrors();
    std::string text = event.recurrence.text;
    ical::ParsedRule parsed(text.c_str());
    std::vector<Start> starts;
    if (parsed.value.freq == ICAL_NO_RECURRENCE)
        return starts;
    const Details& details = event.details;
    if (std::optional<GregorianShape> shape = shapeOf(parsed.value, rule))
        return startsOfShape(*shape, details, firstDay, lastDay);
    // RSCALE=GREGORIAN says what no RSCALE says; libical's RSCALE path is not used.
    icalrecurrencetype gregorian = parsed.value;
    gregorian.rscale = nullptr;
    ical::RecurIterator iterator(icalrecur_iterator_new(gregorian, ical::icalTimeOf(details.start, details.allDay)));
    if (!iterator)
        return starts;
    if (gregorian.count == 0 && firstDay > details.start.day)
        icalrecur_iterator_set_start(iterator.get(), ical::icalTimeOf({firstDay, 0}, details.allDay));
    for (icaltimetype t = icalrecur_iterator_next(iterator.get()); !icaltime_is_null_time(t);
         t = icalrecur_iterator_next(iterator.get())) {
        DateTime at{calendar_days::dayNumber(t.year, t.month, t.day), details.allDay ? 0 : t.hour * 60 + t.minute};
        if (at.day > lastDay)
            break;
        if (at.day >= firstDay)
            starts.push_back({at, {}});
    }
    return starts;
}

std::vector<Start> ruleStarts(const Event& event, int64_t firstDay, int64_t lastDay) {
    const Details& details = event.details;
    switch (event.recurrence.kind) {
    case Recurrence::Kind::None:
        if (details.start.day >= firstDay && details.start.day <= lastDay)
            return {{details.start, {}}};
        return {};
    case Recurrence::Kind::Gregorian:
        return gregorianStarts(event, firstDay, lastDay);
    case Recurrence::Kind::LunarYearly:
    case Recurrence::Kind::LunarMonthly:
        break;
    }
    std::vector<Start> starts;
    for (const LunarStart& start :
         lunarStarts(event.recurrence, details.start.day, details.start.minute, firstDay, lastDay))
        starts.push_back({{start.day, details.start.minute}, start.wanted});
    return starts;
}

// The rule's starts and the added ones (RDATE), in order, each once.
std::vector<Start> startsOf(const Event& event, int64_t firstDay, int64_t lastDay) {
    std::vector<Start> starts = ruleStarts(event, firstDay, lastDay);
    if (event.added.empty())
        return starts;
    for (const DateTime& at : event.added)
        if (at.day >= firstDay && at.day <= lastDay)
            starts.push_back({at, {}});
    std::stable_sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.at < b.at; });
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

}  // namespace

int64_t lastDayOf(bool allDay, const DateTime& start, const DateTime& end) {
    if (end <= start)
        return start.day;
    if (allDay || end.minute == 0)
        return end.day - 1;
    return end.day;
}

void appendOccurrences(const Event& event, int64_t firstDay, int64_t lastDay, std::vector<Occurrence>& out) {
    const Details& details = event.details;
    int64_t duration = std::max<int64_t>(minutesOf(details.end) - minutesOf(details.start), 0);
    // An occurrence that starts before the range may still cover its first days.
    int64_t span = lastDayOf(details.allDay, details.start, details.end) - details.start.day;
    std::size_t first = out.size();
    for (const Start& start : startsOf(event, firstDay - span, lastDay)) {
        if (std::find(event.excluded.begin(), event.excluded.end(), start.at) != event.excluded.end())
            continue;
        if (std::any_of(event.moved.begin(), event.moved.end(),
                        [&](const MovedOccurrence& m) { return m.recurrenceId == start.at; }))
            continue;
        DateTime end = dateTimeOf(minutesOf(start.at) + duration);
        if (lastDayOf(details.allDay, start.at, end) >= firstDay)
            out.push_back({&event, &details, start.at, start.at, end, start.wanted});
    }
    for (const MovedOccurrence& moved : event.moved) {
        const Details& d = moved.details;
        if (isCancelled(d))
            continue;
        if (d.start.day <= lastDay && lastDayOf(d.allDay, d.start, d.end) >= firstDay)
            out.push_back({&event, &d, moved.recurrenceId, d.start, d.end, {}});
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
}

std::vector<Occurrence> occurrences(const Event& event, int64_t firstDay, int64_t lastDay) {
    std::vector<Occurrence> out;
    appendOccurrences(event, firstDay, lastDay, out);
    return out;
}

}  // namespace agenda
