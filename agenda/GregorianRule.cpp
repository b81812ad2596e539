// Day arithmetic for the common Gregorian rules, with RFC 5545's meaning of each BY part
// for each frequency (expand or limit).
#include "agenda/GregorianRule.h"

#include "engine/calendar_days.h"

#include <algorithm>

namespace agenda {

namespace {

template <std::size_t N>
bool isEmpty(const short (&parts)[N]) {
    // libical ends each BY list with this marker, so a marker in the first slot means the rule has
    // no such part.
    return parts[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

template <std::size_t N>
std::vector<int32_t> valuesOf(const short (&parts)[N]) {
    std::vector<int32_t> values;
    // The bound on i matters when a list fills its whole array: there is then no marker to stop
    // at.
    for (std::size_t i = 0; i < N && parts[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        values.push_back(parts[i]);
    return values;
}

bool contains(const std::vector<int32_t>& values, int32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

int32_t weekdayOf(int64_t day) { return calendar_days::weekday(day) - 1; }  // 0..6, 0 = Sunday

// The day `day` (1..31) of the month that begins on `first` and has `length` days; a day
// it lacks as SKIP says. Appended unless omitted.
void addDay(const GregorianShape& shape, int64_t first, int32_t length, int32_t day, std::vector<int64_t>& out) {
    // For day 31 of a 30-day month, Backward gives first + 29, the 30th; Forward gives first + 30,
    // the 1st of the next month; Omit appends nothing. A day moved forward therefore lies outside
    // the month that produced it, which shapeStarts has to allow for.
    if (day <= length)
        out.push_back(first + day - 1);
    else if (shape.skip == lunar_calendar::Skip::Backward)
        out.push_back(first + length - 1);
    else if (shape.skip == lunar_calendar::Skip::Forward)
        out.push_back(first + length);
}

// The days of `month` (1..12) of `year` the month-day and weekday parts give: BYMONTHDAY
// expands, BYDAY then limits; BYDAY alone expands (each weekday, or its nth); neither
// gives `defaultDay`. Appended in no particular order.
void daysOfMonth(const GregorianShape& shape, int32_t year, int32_t month, int32_t defaultDay,
                 std::vector<int64_t>& out) {
    const int32_t length = calendar_days::daysInMonth(year, month);
    const int64_t first = calendar_days::dayNumber(year, month, 1);
    auto weekdayAllowed = [&](int64_t day) {
        return std::any_of(shape.weekdays.begin(), shape.weekdays.end(),
                           [&](const GregorianShape::Weekday& w) { return w.day == weekdayOf(day); });
    };
    if (!shape.monthDays.empty()) {
        for (int32_t d : shape.monthDays) {
            // Negative values count from the month's end: in a 30-day month -1 becomes 30 - 1 + 1
            // = 30. There -31 becomes 0, which neither branch below takes, so a day before the
            // month's first is dropped whatever SKIP says.
            int32_t day = d > 0 ? d : length + d + 1;
            if (day >= 1 && day <= length && (shape.weekdays.empty() || weekdayAllowed(first + day - 1)))
                out.push_back(first + day - 1);
            else if (day > length && shape.weekdays.empty())
                addDay(shape, first, length, day, out);
        }
        return;
    }
    if (!shape.weekdays.empty()) {
        for (const GregorianShape::Weekday& w : shape.weekdays) {
            // In a month that begins on a Thursday (4), the first Monday (1) has offset (1 - 4 +
            // 7) % 7 = 4, so it is day 5. Adding 7 keeps the remainder from being negative.
            int32_t offset = (w.day - weekdayOf(first) + 7) % 7;  // the first such weekday, 0..6
            std::vector<int64_t> all;
            for (int32_t day = 1 + offset; day <= length; day += 7)
                all.push_back(first + day - 1);
            // Ordinal 0 takes each such weekday, 2 the second, -1 the last. An ordinal the month
            // does not reach, such as a fifth Monday where there are four, gives nothing, and SKIP
            // plays no part in it.
            if (w.ordinal == 0)
                out.insert(out.end(), all.begin(), all.end());
            else if (w.ordinal > 0 && w.ordinal <= static_cast<int32_t>(all.size()))
                out.push_back(all[static_cast<std::size_t>(w.ordinal - 1)]);
            else if (w.ordinal < 0 && -w.ordinal <= static_cast<int32_t>(all.size()))
                out.push_back(all[all.size() - static_cast<std::size_t>(-w.ordinal)]);
        }
        return;
    }
    addDay(shape, first, length, defaultDay, out);
}

// The days of one period (a day, week, month or year; `index` counts periods from the
// start's), ascending and each once.
std::vector<int64_t> periodDays(const GregorianShape& shape, const calendar_days::Ymd& start, int64_t startDay,
                                int64_t index) {
    std::vector<int64_t> days;
    switch (shape.frequency) {
    case Frequency::Daily: {
        int64_t day = startDay + index;
        calendar_days::Ymd ymd = calendar_days::fromDayNumber(day);
        // Under DAILY each part only limits: the single day stays if it passes all of them. A
        // month day may match from either end, so the 30th of a 30-day month passes for 30 and
        // also for 30 - 30 - 1 = -1.
        bool allowed = (shape.months.empty() || contains(shape.months, ymd.month)) &&
                       (shape.monthDays.empty() ||
                        contains(shape.monthDays, ymd.day) ||
                        contains(shape.monthDays, ymd.day - calendar_days::daysInMonth(ymd.year, ymd.month) - 1)) &&
                       (shape.weekdays.empty() ||
                        std::any_of(shape.weekdays.begin(), shape.weekdays.end(),
                                    [&](const GregorianShape::Weekday& w) { return w.day == weekdayOf(day); }));
        if (allowed)
            days.push_back(day);
        return days;
    }
    case Frequency::Weekly: {
        // Period 0 is the week holding the start, beginning on weekStart, which may lie before the
        // start. With weeks from Monday (1), a start on Wednesday (3) goes back (3 - 1 + 7) % 7 =
        // 2 days. This boundary decides which weeks an interval above 1 passes over.
        int64_t weekFirst = startDay - (weekdayOf(startDay) - shape.weekStart + 7) % 7 + index * 7;
        for (int32_t offset = 0; offset < 7; ++offset) {
            int64_t day = weekFirst + offset;
            bool wanted = shape.weekdays.empty()
                              ? weekdayOf(day) == weekdayOf(startDay)
                              : std::any_of(shape.weekdays.begin(), shape.weekdays.end(),
                                            [&](const GregorianShape::Weekday& w) { return w.day == weekdayOf(day); });
            // The month is tested for each day, not once for the week, because a week may span two
            // months.
            if (wanted && (shape.months.empty() || contains(shape.months, calendar_days::fromDayNumber(day).month)))
                days.push_back(day);
        }
        return days;
    }
    case Frequency::Monthly: {
        // Months are counted from year 0 with January as 0, so the division carries into the year:
        // November 2023 plus 3 is 24289, which is year 2024 with remainder 1, February.
        int64_t month = int64_t{start.year} * 12 + (start.month - 1) + index;
        auto year = static_cast<int32_t>(month / 12);
        auto monthOfYear = static_cast<int32_t>(month % 12 + 1);
        if (shape.months.empty() || contains(shape.months, monthOfYear))
            daysOfMonth(shape, year, monthOfYear, start.day, days);
        break;
    }
    case Frequency::Yearly: {
        auto year = static_cast<int32_t>(start.year + index);
        std::vector<int32_t> months = shape.months.empty() ? std::vector<int32_t>{start.month} : shape.months;
        for (int32_t month : months)
            daysOfMonth(shape, year, month, start.day, days);
        break;
    }
    }
    // The parts are expanded in the order the rule lists them, and two may name one day, as 30 and
    // -1 do in a 30-day month. shapeStarts stops at the first day beyond its limits and counts
    // days against COUNT, so it needs them ascending and without repeats.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

// Periods of the frequency from the start's to the one holding `day`.
int64_t periodsUntil(const GregorianShape& shape, int64_t startDay, const calendar_days::Ymd& start, int64_t day) {
    calendar_days::Ymd to = calendar_days::fromDayNumber(day);
    // Months and years are counted by calendar fields, not by elapsed time: from 31 January to 1
    // February is one month. Weeks are counted as full sevens from the start day, which can fall
    // one short of the calendar week; shapeStarts begins a step early, so that does no harm.
    switch (shape.frequency) {
    case Frequency::Daily: return day - startDay;
    case Frequency::Weekly: return (day - startDay) / 7;
    case Frequency::Monthly: return (int64_t{to.year} - start.year) * 12 + (to.month - start.month);
    case Frequency::Yearly: return int64_t{to.year} - start.year;
    }
    return 0;
}

// The first day of period `index`; none past the years day numbers hold.
std::optional<int64_t> periodFirstDay(const GregorianShape& shape, const calendar_days::Ymd& start, int64_t startDay,
                                      int64_t index) {
    int64_t day = 0;
    switch (shape.frequency) {
    case Frequency::Daily: day = startDay + index; break;
    case Frequency::Weekly: day = startDay - (weekdayOf(startDay) - shape.weekStart + 7) % 7 + index * 7; break;
    case Frequency::Monthly: {
        int64_t month = int64_t{start.year} * 12 + (start.month - 1) + index;
        // The year is tested before it is turned into a day number. Days and weeks are plain sums
        // and are tested once, at the end.
        if (month / 12 > calendar_days::kLastYear)
            return std::nullopt;
        day = calendar_days::dayNumber(month / 12, month % 12 + 1, 1);
        break;
    }
    case Frequency::Yearly:
        if (start.year + index > calendar_days::kLastYear)
            return std::nullopt;
        day = calendar_days::dayNumber(start.year + index, 1, 1);
        break;
    }
    if (day > calendar_days::kLastDay)
        return std::nullopt;
    return day;
}

}  // namespace

// Turns a parsed rule into a shape periodDays can expand, or returns none, upon which
// gregorianStarts uses libical's iterator. A combination whose meaning periodDays does not
// implement has to be refused here, since nothing later checks for it.
std::optional<GregorianShape> shapeOf(const icalrecurrencetype& parsed, const Recurrence& rule) {
    std::optional<Frequency> frequency;
    switch (parsed.freq) {
    case ICAL_DAILY_RECURRENCE: frequency = Frequency::Daily; break;
    case ICAL_WEEKLY_RECURRENCE: frequency = Frequency::Weekly; break;
    case ICAL_MONTHLY_RECURRENCE: frequency = Frequency::Monthly; break;
    case ICAL_YEARLY_RECURRENCE: frequency = Frequency::Yearly; break;
    default: return std::nullopt;
    }
    if (!isEmpty(parsed.by_second) || !isEmpty(parsed.by_minute) || !isEmpty(parsed.by_hour) ||
        !isEmpty(parsed.by_year_day) || !isEmpty(parsed.by_week_no) || !isEmpty(parsed.by_set_pos))
        return std::nullopt;
    GregorianShape shape;
    shape.frequency = *frequency;
    // Interval, count, until and skip come from `rule`, not from libical's parse: the caller has
    // already put its UNTIL on the start's clock, which the comparison in shapeStarts relies on.
    shape.interval = std::max(rule.interval, 1);
    shape.count = rule.count;
    shape.until = rule.until;
    shape.months = valuesOf(parsed.by_month);
    shape.monthDays = valuesOf(parsed.by_month_day);
    // libical packs the ordinal and the weekday into one number. Its weekdays run from 1 for
    // Sunday, so subtracting 1 gives the 0..6 that weekdayOf returns.
    for (int32_t value : valuesOf(parsed.by_day)) {
        int32_t ordinal = icalrecurrencetype_day_position(static_cast<short>(value));
        int32_t day = static_cast<int32_t>(icalrecurrencetype_day_day_of_week(static_cast<short>(value))) - 1;
        if (day < 0 || day > 6)
            return std::nullopt;
        shape.weekdays.push_back({ordinal, day});
    }
    shape.skip = rule.skip;
    shape.weekStart = static_cast<int32_t>(parsed.week_start) - 1;
    // An unusable week start becomes Monday, the default of RFC 5545.
    if (shape.weekStart < 0 || shape.weekStart > 6)
        shape.weekStart = 1;
    for (int32_t month : shape.months)
        if (month < 1 || month > 12)
            return std::nullopt;  // a leap month of another calendar
    for (int32_t day : shape.monthDays)
        if (day == 0 || day < -31 || day > 31)
            return std::nullopt;
    bool ordinals = std::any_of(shape.weekdays.begin(), shape.weekdays.end(),
                                [](const GregorianShape::Weekday& w) { return w.ordinal != 0; });
    // Ordinals count within a month only here: MONTHLY, or YEARLY with its months named,
    // and not beside BYMONTHDAY; BYMONTHDAY does not go with WEEKLY.
    if (ordinals && (shape.frequency == Frequency::Daily || shape.frequency == Frequency::Weekly ||
                     (shape.frequency == Frequency::Yearly && shape.months.empty()) || !shape.monthDays.empty()))
        return std::nullopt;
    if (!shape.monthDays.empty() && shape.frequency == Frequency::Weekly)
        return std::nullopt;
    // periodDays would look only in the start's month here, whereas RFC 5545 applies these parts
    // to the whole year.
    if (shape.frequency == Frequency::Yearly && shape.months.empty() && (!shape.monthDays.empty() || !shape.weekdays.empty()))
        return std::nullopt;  // days across the whole year
    return shape;
}

// Walks the periods from the start's and collects the days within the range. The start gets no
// special treatment: it appears only if the rule gives its day. Each result copies `start`, so
// time, kind and zone carry over and only the day changes.
std::vector<DateTime> shapeStarts(const GregorianShape& shape, const DateTime& start, int64_t firstDay,
                                  int64_t lastDay, int64_t& steps) {
    std::vector<DateTime> starts;
    const calendar_days::Ymd from = calendar_days::fromDayNumber(start.day);
    const int64_t interval = shape.interval;
    int64_t index = 0;
    if (!shape.count && firstDay > start.day) {
        // Without a count the periods before the range need not be walked.
        int64_t periods = periodsUntil(shape, start.day, from, firstDay);
        // The index stays a multiple of the interval, so the rule keeps its phase: 5 periods at
        // interval 2 give (5 / 2 - 1) * 2 = 2. Beginning one step early catches a day moved
        // forward into the range: for a monthly rule on the 31st with Skip::Forward and a range
        // from 1 March, February has to be walked to give 1 March.
        index = std::max<int64_t>(periods / interval - 1, 0) * interval;
    }
    int32_t taken = 0;
    int64_t last = start.day - 1;  // the last day taken: a day moved forward may come twice
    // The limit is on the caller's counter, so rules expanded with the same counter share it.
    // Periods that give no day count too.
    for (; steps < kMaxRuleSteps; index += interval, ++steps) {
        std::optional<int64_t> first = periodFirstDay(shape, from, start.day, index);
        if (!first || *first > lastDay)
            return starts;  // also ends a rule that gives no day at all (31 February)
        for (int64_t day : periodDays(shape, from, start.day, index)) {
            // Starting from the day before the start, this also drops days of the first period
            // that precede it: a weekly rule on Monday and Friday that starts on a Wednesday loses
            // that week's Monday, which does not use up COUNT.
            if (day <= last)
                continue;
            DateTime at = start;
            at.day = day;
            // UNTIL is inclusive and compared with the time of day, so a start exactly at it is
            // kept.
            if ((shape.count && taken >= *shape.count) || (shape.until && at > *shape.until) || day > lastDay)
                return starts;
            // Days before the range are counted as well, since COUNT runs from the event's start;
            // that is why a rule with a count is walked from period 0.
            ++taken;
            last = day;
            if (day >= firstDay)
                starts.push_back(std::move(at));
        }
    }
    return starts;
}

}  // namespace agenda
