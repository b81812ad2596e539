// Expansion of one event over a range of days.
#include "agenda/Expansion.h"

#include "agenda/Libical.h"
#include "agenda/LunarRule.h"
#include "agenda/RuleText.h"
#include "agenda/Times.h"
#include "engine/calendar_days.h"

#include <algorithm>
#include <cctype>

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

// Starts of a rule of FREQ, INTERVAL, COUNT and UNTIL alone: the start's day every
// interval days, weeks, months or years. A month or year without that day (the 31st,
// 29 February) has no occurrence and counts none, as RFC 5545 says.
std::vector<Start> plainStarts(const Recurrence& rule, const Details& details, int64_t firstDay, int64_t lastDay) {
    std::vector<Start> starts;
    const DateTime start = details.start;
    const int64_t interval = std::max(rule.interval, 1);
    auto take = [&](int64_t day, int64_t index) {  // false once nothing later can be taken
        DateTime at{day, start.minute};
        if ((rule.count && index >= *rule.count) || (rule.until && at > *rule.until) || day > lastDay)
            return false;
        if (day >= firstDay)
            starts.push_back({at, {}});
        return true;
    };
    if (rule.frequency == Frequency::Daily || rule.frequency == Frequency::Weekly) {
        const int64_t step = interval * (rule.frequency == Frequency::Weekly ? 7 : 1);
        for (int64_t k = firstDay > start.day ? (firstDay - start.day) / step : 0; take(start.day + k * step, k); ++k) {
        }
        return starts;
    }
    const calendar_days::Ymd from = calendar_days::fromDayNumber(start.day);
    const int64_t step = interval * (rule.frequency == Frequency::Monthly ? 1 : 12);  // months
    const int64_t firstMonth = int64_t{from.year} * 12 + (from.month - 1);
    int64_t k = 0;
    if (!rule.count && firstDay > start.day) {
        // Without a count the months before the range need not be walked.
        calendar_days::Ymd to = calendar_days::fromDayNumber(firstDay);
        k = std::max<int64_t>((int64_t{to.year} * 12 + (to.month - 1) - firstMonth) / step - 1, 0);
    }
    for (int64_t index = 0;; ++k) {
        int64_t month = firstMonth + k * step;
        auto year = static_cast<int32_t>(month / 12);
        auto monthOfYear = static_cast<int32_t>(month % 12 + 1);
        if (year > calendar_days::kLastYear)
            break;
        if (from.day > calendar_days::daysInMonth(year, monthOfYear))
            continue;
        if (!take(calendar_days::dayNumber(year, monthOfYear, from.day), index++))
            break;
    }
    return starts;
}

// Whether the rule's text names parts beyond FREQ, INTERVAL, COUNT and UNTIL (BYDAY,
// BYMONTHDAY...), which libical's iterator then expands.
bool hasByParts(const Recurrence& rule, const Details& details) {
    if (rule.text.empty())
        return false;  // written from the fields, which have none
    bool named = std::search(rule.text.begin(), rule.text.end(), "BY", "BY" + 2, [](char a, char b) {
                     return std::toupper(static_cast<unsigned char>(a)) == b;
                 }) != rule.text.end();
    // A changed rule is written afresh from its fields, without the parts.
    return named && ruleTextOf(rule, details) == rule.text;
}

// Starts of a Gregorian rule from firstDay to lastDay, by libical's iterator. libical
// changes the rule while it iterates, so it gets its own copy of the text.
std::vector<Start> gregorianStarts(const Event& event, int64_t firstDay, int64_t lastDay) {
    if (!hasByParts(event.recurrence, event.details))
        return plainStarts(event.recurrence, event.details, firstDay, lastDay);
    ical::quietErrors();
    std::string text = event.recurrence.text;
    ical::ParsedRule parsed(text.c_str());
    std::vector<Start> starts;
    if (parsed.value.freq == ICAL_NO_RECURRENCE)
        return starts;
    // RSCALE=GREGORIAN says what no RSCALE says; libical's RSCALE path is not used.
    icalrecurrencetype rule = parsed.value;
    rule.rscale = nullptr;
    const Details& details = event.details;
    ical::RecurIterator iterator(icalrecur_iterator_new(rule, ical::icalTimeOf(details.start, details.allDay)));
    if (!iterator)
        return starts;
    if (rule.count == 0 && firstDay > details.start.day)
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

std::vector<Start> startsOf(const Event& event, int64_t firstDay, int64_t lastDay) {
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
