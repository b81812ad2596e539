// Lunar yearly and monthly rules over the engine's exact lunar dates.
#include "agenda/LunarRule.h"

#include <algorithm>

namespace agenda {

namespace {

using lunar_calendar::LunarDate;
using lunar_calendar::Skip;

// The occurrence of lunar date `asked` (day -1: the month's last day) under `skip`; the
// month is settled first, then the day, as RFC 7529 says.
std::optional<LunarStart> resolveAsked(const LunarDate& asked, Skip skip) {
    if (asked.day == -1) {
        std::optional<int64_t> first = lunar_calendar::resolve({asked.year, asked.month, asked.leap, 1}, skip);
        if (!first)
            return std::nullopt;
        std::optional<LunarDate> month = lunar_calendar::lunarDateOf(*first);
        LunarStart start{*first + lunar_calendar::monthLength(month->year, month->month, month->leap) - 1, {}};
        if (month->month != asked.month || month->leap != asked.leap)
            start.wanted = asked;
        return start;
    }
    std::optional<int64_t> day = lunar_calendar::resolve(asked, skip);
    if (!day)
        return std::nullopt;
    LunarStart start{*day, {}};
    if (lunar_calendar::dayNumberOf(asked) != day)
        start.wanted = asked;
    return start;
}

// The days a yearly rule gives in lunar year `year`, ascending, each once.
std::vector<LunarStart> yearlyCandidates(const Recurrence& rule, int32_t year) {
    std::vector<LunarStart> days;
    for (const LunarMonth& month : rule.months)
        for (int32_t day : rule.days)
            if (auto start = resolveAsked({year, month.month, month.leap, day}, rule.skip))
                days.push_back(*start);
    std::sort(days.begin(), days.end(), [](const LunarStart& a, const LunarStart& b) { return a.day < b.day; });
    days.erase(std::unique(days.begin(), days.end(),
                           [](const LunarStart& a, const LunarStart& b) { return a.day == b.day; }),
               days.end());
    return days;
}

// The days a monthly rule gives in the month that begins on day `first`, ascending, each
// once; a 30th the month lacks goes to its 29th or to the next month's first day.
std::vector<LunarStart> monthlyCandidates(const Recurrence& rule, const LunarDate& month, int64_t first) {
    int32_t length = lunar_calendar::monthLength(month.year, month.month, month.leap);
    std::vector<LunarStart> days;
    for (int32_t day : rule.days) {
        if (day == -1 || (day >= 1 && day <= length)) {
            days.push_back({first + (day == -1 ? length : day) - 1, {}});
        } else if (day > length && rule.skip != Skip::Omit) {
            LunarDate asked{month.year, month.month, month.leap, day};
            days.push_back({rule.skip == Skip::Backward ? first + length - 1 : first + length, asked});
        }
    }
    std::sort(days.begin(), days.end(), [](const LunarStart& a, const LunarStart& b) { return a.day < b.day; });
    days.erase(std::unique(days.begin(), days.end(),
                           [](const LunarStart& a, const LunarStart& b) { return a.day == b.day; }),
               days.end());
    return days;
}

// Collects the days after the start in order, stopping at COUNT, UNTIL or lastDay.
class Collector {
public:
    Collector(const Recurrence& rule, int64_t startDay, int32_t startMinute, int64_t firstDay, int64_t lastDay)
        : rule_(rule), startMinute_(startMinute), firstDay_(firstDay), lastDay_(lastDay), last_(startDay) {}

    // Takes the next candidate; false once nothing later can be taken.
    bool take(const LunarStart& start) {
        if (start.day <= last_)
            return true;
        if (rule_.until && DateTime{start.day, startMinute_} > *rule_.until)
            return false;
        if (rule_.count && taken_ >= *rule_.count)
            return false;
        ++taken_;
        last_ = start.day;
        if (start.day > lastDay_)
            return false;
        if (start.day >= firstDay_)
            found.push_back(start);
        return true;
    }

    int64_t firstDay() const { return firstDay_; }

    std::vector<LunarStart> found;

private:
    const Recurrence& rule_;
    int32_t startMinute_;
    int64_t firstDay_;
    int64_t lastDay_;
    int64_t last_;
    int32_t taken_ = 1;  // the start
};

std::optional<LunarStart> findDay(const std::vector<LunarStart>& days, int64_t day) {
    for (const LunarStart& start : days)
        if (start.day == day)
            return start;
    return std::nullopt;
}

// The year whose occurrence the start is, and whether SKIP moved it there.
std::optional<LunarStart> yearlyStart(const Recurrence& rule, int64_t startDay, int32_t* base) {
    // A start moved forward into the next year (闰腊月 → 正月) belongs to the year before.
    if (auto start = findDay(yearlyCandidates(rule, *base - 1), startDay)) {
        --*base;
        return start;
    }
    return findDay(yearlyCandidates(rule, *base), startDay);
}

void yearlyStarts(const Recurrence& rule, int32_t base, Collector& collector) {
    int32_t interval = std::max(rule.interval, 1);
    int32_t year = base;
    if (!rule.count) {
        // Without a count nothing before the range matters: start a year before it.
        std::optional<LunarDate> from = lunar_calendar::lunarDateOf(collector.firstDay() - 1);
        if (from && from->year - 1 > base)
            year = base + (from->year - 1 - base + interval - 1) / interval * interval;
    }
    for (; year <= lunar_calendar::kLastYear; year += interval)
        for (const LunarStart& start : yearlyCandidates(rule, year))
            if (!collector.take(start))
                return;
}

void monthlyStarts(const Recurrence& rule, LunarDate month, int64_t first, Collector& collector) {
    // Months are counted from the start's, leap months included; without a count the
    // months well before the range are only walked over.
    int32_t interval = std::max(rule.interval, 1);
    for (int64_t index = 0; month.year <= lunar_calendar::kLastYear; ++index) {
        int32_t length = lunar_calendar::monthLength(month.year, month.month, month.leap);
        bool skipped = !rule.count && first + length + 31 < collector.firstDay();
        if (index % interval == 0 && !skipped)
            for (const LunarStart& start : monthlyCandidates(rule, month, first))
                if (!collector.take(start))
                    return;
        first += length;
        month = lunar_calendar::nextMonth(month);
    }
}

}  // namespace

std::vector<LunarStart> lunarStarts(const Recurrence& rule, int64_t startDay, int32_t startMinute,
                                    int64_t firstDay, int64_t lastDay) {
    std::vector<LunarStart> found;
    std::optional<LunarDate> startDate = lunar_calendar::lunarDateOf(startDay);
    Collector collector(rule, startDay, startMinute, firstDay, lastDay);
    std::optional<LunarStart> start;
    if (startDate && rule.kind == Recurrence::Kind::LunarYearly && !rule.months.empty() && !rule.days.empty()) {
        int32_t base = startDate->year;
        start = yearlyStart(rule, startDay, &base);
        yearlyStarts(rule, base, collector);
    } else if (startDate && rule.kind == Recurrence::Kind::LunarMonthly && !rule.days.empty()) {
        LunarDate month{startDate->year, startDate->month, startDate->leap, 1};
        int64_t first = startDay - startDate->day + 1;
        start = findDay(monthlyCandidates(rule, month, first), startDay);
        monthlyStarts(rule, month, first, collector);
    }
    // The start is the first occurrence whether or not the rule gives its day.
    if (startDay >= firstDay && startDay <= lastDay)
        found.push_back(start.value_or(LunarStart{startDay, {}}));
    found.insert(found.end(), collector.found.begin(), collector.found.end());
    return found;
}

}  // namespace agenda
