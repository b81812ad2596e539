// RRULE values read through libical's parser and written by the rule's own fields.
#include "agenda/RuleText.h"

#include "agenda/Expansion.h"
#include "agenda/GregorianRule.h"
#include "agenda/Libical.h"
#include "agenda/Times.h"
#include "agenda/Zones.h"
#include "engine/calendar_days.h"

#include <cstdio>
#include <strings.h>

namespace agenda {

namespace {

using Kind = Recurrence::Kind;

// libical ends each BY array with ICAL_RECURRENCE_ARRAY_MAX, so that value in the first slot means
// the rule has no such part. N is deduced because the arrays differ in length.
template <std::size_t N>
bool isEmpty(const short (&parts)[N]) {
    return parts[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// Asked by readRule only for rules more frequent than daily, where BY parts together with a large
// COUNT make the expansion too long.
bool hasParts(const icalrecurrencetype& rule) {
    return !isEmpty(rule.by_second) || !isEmpty(rule.by_minute) || !isEmpty(rule.by_hour) ||
           !isEmpty(rule.by_day) || !isEmpty(rule.by_month_day) || !isEmpty(rule.by_year_day) ||
           !isEmpty(rule.by_week_no) || !isEmpty(rule.by_month) || !isEmpty(rule.by_set_pos);
}

// The parts a lunar rule may not have: everything but months and days.
bool hasOtherParts(const icalrecurrencetype& rule) {
    return !isEmpty(rule.by_second) || !isEmpty(rule.by_minute) || !isEmpty(rule.by_hour) ||
           !isEmpty(rule.by_day) || !isEmpty(rule.by_year_day) || !isEmpty(rule.by_week_no) ||
           !isEmpty(rule.by_set_pos);
}

// None stands for hourly, minutely and secondly rules; readRule has already turned away
// ICAL_NO_RECURRENCE before it calls this.
std::optional<Frequency> frequencyOf(icalrecurrencetype_frequency frequency) {
    switch (frequency) {
    case ICAL_DAILY_RECURRENCE: return Frequency::Daily;
    case ICAL_WEEKLY_RECURRENCE: return Frequency::Weekly;
    case ICAL_MONTHLY_RECURRENCE: return Frequency::Monthly;
    case ICAL_YEARLY_RECURRENCE: return Frequency::Yearly;
    default: return std::nullopt;
    }
}

// Everything but BACKWARD and FORWARD, an absent SKIP included, becomes Omit, which is RFC 7529's
// default.
lunar_calendar::Skip skipOf(icalrecurrencetype_skip skip) {
    if (skip == ICAL_SKIP_BACKWARD)
        return lunar_calendar::Skip::Backward;
    if (skip == ICAL_SKIP_FORWARD)
        return lunar_calendar::Skip::Forward;
    return lunar_calendar::Skip::Omit;
}

// The lunar months and days of a lunar rule, those it does not name from its start.
bool readLunarParts(const icalrecurrencetype& parsed, const Details& details, Recurrence& rule,
                    std::string* problem) {
    // May be none when the start lies outside the lunar table. That is an error only if a month or
    // day has to be taken from it below, so a rule naming both still reads.
    std::optional<lunar_calendar::LunarDate> start = lunar_calendar::lunarDateOf(details.start.day);
    for (int i = 0; parsed.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // libical packs the leap mark into the same number as the month, so the two are taken
        // apart here: BYMONTH=4L gives {4, true}, BYMONTH=4 gives {4, false}.
        int month = icalrecurrencetype_month_month(parsed.by_month[i]);
        if (month < 1 || month > 12) {
            *problem = "农历月份须为 1 至 12";
            return false;
        }
        rule.months.push_back({month, icalrecurrencetype_month_is_leap(parsed.by_month[i]) != 0});
    }
    for (int i = 0; parsed.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        int day = parsed.by_month_day[i];
        // Lunar months have 29 or 30 days, so 30 is the highest day taken; 0 and negative days
        // other than -1 are refused.
        if (day != -1 && (day < 1 || day > 30)) {
            *problem = "农历日须为 1 至 30 或 -1（月末）";
            return false;
        }
        rule.days.push_back(day);
    }
    // A monthly rule leaves months empty on purpose, as it falls in every month; only a yearly one
    // needs a month filled in.
    if ((rule.months.empty() && rule.kind == Kind::LunarYearly) || rule.days.empty()) {
        if (!start) {
            *problem = "开始日期不在农历表的年份之内";
            return false;
        }
        // The leap mark comes along with the month, so a start in 闰四月 gives {4, true} and not the
        // ordinary fourth month.
        if (rule.months.empty() && rule.kind == Kind::LunarYearly)
            rule.months.push_back({start->month, start->leap});
        if (rule.days.empty())
            rule.days.push_back(start->day);
    }
    return true;
}

// UNTIL as RFC 5545 wants it beside the start: a date beside a date, floating beside a
// floating start, else in UTC (a floating UNTIL of a zoned rule is taken in its zone).
std::string untilText(DateTime until, const DateTime& start, bool allDay) {
    // For a start in Asia/Shanghai, a floating UNTIL of 2030-01-01 08:00 first takes that zone and
    // is then written as 20300101T000000Z.
    if (!allDay && start.kind != DateTime::Kind::Floating && until.kind != DateTime::Kind::Utc) {
        if (until.kind == DateTime::Kind::Floating) {
            until.kind = start.kind;
            until.zone = start.zone;
        }
        until = inZoneOf(instantOf(until), {0, 0, 0, DateTime::Kind::Utc});
    }
    // Taken only after the conversion to UTC, which can change the day: 07:00 on 2030-01-01 in
    // Shanghai is written as 20291231T230000Z.
    calendar_days::Ymd ymd = calendar_days::fromDayNumber(until.day);
    char text[32];
    if (allDay)
        std::snprintf(text, sizeof text, "%04d%02d%02d", ymd.year, ymd.month, ymd.day);
    else
        std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d%s", ymd.year, ymd.month, ymd.day,
                      until.minute / 60, until.minute % 60, until.second,
                      until.kind == DateTime::Kind::Utc ? "Z" : "");
    return text;
}

std::string freshText(const Recurrence& rule, const Details& details) {
    // Both tables are indexed by the enum's value, so they must keep the order of Frequency and
    // Skip; reordering either enum would write a wrong but valid rule.
    static const char* const frequencies[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    static const char* const skipNames[] = {"OMIT", "BACKWARD", "FORWARD"};
    bool lunar = rule.kind == Kind::LunarYearly || rule.kind == Kind::LunarMonthly;
    std::string text;
    bool gregorianSkip = rule.skip != lunar_calendar::Skip::Omit;  // a Gregorian SKIP needs its RSCALE
    if (lunar)
        text = rule.kind == Kind::LunarYearly ? "RSCALE=CHINESE;FREQ=YEARLY" : "RSCALE=CHINESE;FREQ=MONTHLY";
    else
        text = std::string(gregorianSkip ? "RSCALE=GREGORIAN;FREQ=" : "FREQ=") + frequencies[static_cast<int>(rule.frequency)];
    if (rule.interval > 1)
        text += ";INTERVAL=" + std::to_string(rule.interval);
    // RFC 5545 forbids COUNT and UNTIL in one rule, so COUNT wins if both are set.
    if (rule.count)
        text += ";COUNT=" + std::to_string(*rule.count);
    else if (rule.until)
        text += ";UNTIL=" + untilText(*rule.until, details.start, details.allDay);
    // No BY parts are written for a Gregorian rule; they last only as long as ruleTextOf can
    // return the text as read.
    if (!lunar)
        return gregorianSkip ? text + ";SKIP=" + skipNames[static_cast<int>(rule.skip)] : text;
    if (rule.kind == Kind::LunarYearly) {
        // Months {4, leap} and {8} become BYMONTH=4L,8. A monthly rule gets no BYMONTH, since
        // readRule would refuse it.
        text += ";BYMONTH=";
        for (std::size_t i = 0; i < rule.months.size(); ++i)
            text += (i ? "," : "") + std::to_string(rule.months[i].month) + (rule.months[i].leap ? "L" : "");
    }
    text += ";BYMONTHDAY=";
    for (std::size_t i = 0; i < rule.days.size(); ++i)
        text += (i ? "," : "") + std::to_string(rule.days[i]);
    return text + ";SKIP=" + skipNames[static_cast<int>(rule.skip)];
}

}  // namespace

// The fields common to both calendars are filled first, then RSCALE decides between the Gregorian
// and the lunar branch. Each failure sets *problem before returning none.
std::optional<Recurrence> readRule(const std::string& text, const Details& details, std::string* problem) {
    ical::quietErrors();
    std::string dummy;
    if (!problem)
        problem = &dummy;
    // Must live to the end of the function: parsed is a reference into it, and parsed.rscale is
    // still read further down.
    ical::ParsedRule parsedRule(text.c_str());
    const icalrecurrencetype& parsed = parsedRule.value;
    icalerror_clear_errno();
    if (parsed.freq == ICAL_NO_RECURRENCE) {
        *problem = "无法读出重复规则";
        return std::nullopt;
    }
    Recurrence rule;
    rule.text = text;
    // A missing or non-positive interval counts as 1, the default of RFC 5545.
    rule.interval = parsed.interval > 0 ? parsed.interval : 1;
    if (parsed.count > 0)
        rule.count = parsed.count;
    // libical gives a null time when the rule has no UNTIL.
    if (!icaltime_is_null_time(parsed.until)) {
        std::optional<DateTime> until = ical::dateTimeOf(parsed.until, nullptr);
        if (!until) {
            *problem = "重复规则的结束时间无法读出";
            return std::nullopt;
        }
        // UNTIL=20300105 on a timed event becomes minute 1439, second 59 of that day in the
        // start's zone, so an occurrence at 20:00 on the 5th still belongs to the rule.
        if (parsed.until.is_date && !details.allDay) {
            // A date ends a timed rule after that whole day of its zone.
            until->minute = 24 * 60 - 1;
            until->second = 59;
            until->kind = details.start.kind;
            until->zone = details.start.zone;
        }
        rule.until = until;
    }
    bool chinese = parsed.rscale && strcasecmp(parsed.rscale, "CHINESE") == 0;
    if (parsed.rscale && !chinese && strcasecmp(parsed.rscale, "GREGORIAN") != 0) {
        *problem = std::string("不支持的历法 RSCALE=") + parsed.rscale;
        return std::nullopt;
    }
    if (!chinese) {
        std::optional<Frequency> frequency = frequencyOf(parsed.freq);
        // Without a COUNT that large, or without BY parts, such a rule is accepted.
        if (!frequency && parsed.count > kMaxRuleSteps && hasParts(parsed)) {
            // Its occurrences can only be counted from the start, which takes too long.
            *problem = "重复规则每小时、每分或每秒一次，又有 BY… 部分和超过 " + std::to_string(kMaxRuleSteps) +
                       " 次的 COUNT，无法展开";
            return std::nullopt;
        }
        rule.kind = Kind::Gregorian;
        // A rule more frequent than daily is held as Daily here; its real frequency stays only in
        // rule.text.
        rule.frequency = frequency.value_or(Frequency::Daily);
        // SKIP has a meaning only beside RSCALE in RFC 7529, so without one it stays at its
        // default.
        if (parsed.rscale)
            rule.skip = skipOf(parsed.skip);
        if (rule.skip != lunar_calendar::Skip::Omit && !shapeOf(parsed, rule)) {
            // Only this library's own expansion knows SKIP; libical's plain iterator does not.
            *problem = "此重复规则不支持 SKIP=BACKWARD 或 SKIP=FORWARD";
            return std::nullopt;
        }
        return rule;
    }
    // A monthly rule with BYMONTH matches neither case, and the check below then refuses it like
    // any other unsupported frequency.
    if (parsed.freq == ICAL_YEARLY_RECURRENCE)
        rule.kind = Kind::LunarYearly;
    else if (parsed.freq == ICAL_MONTHLY_RECURRENCE && isEmpty(parsed.by_month))
        rule.kind = Kind::LunarMonthly;
    if (rule.kind == Kind::Gregorian || rule.kind == Kind::None || hasOtherParts(parsed)) {
        *problem = "农历重复只支持每年（BYMONTH、BYMONTHDAY）或每月（BYMONTHDAY）";
        return std::nullopt;
    }
    rule.skip = skipOf(parsed.skip);
    // Needs rule.kind already set, as a missing month is filled in only for a yearly rule.
    if (!readLunarParts(parsed, details, rule, problem))
        return std::nullopt;
    return rule;
}

std::string ruleTextOf(const Recurrence& rule, const Details& details) {
    if (rule.kind == Kind::None)
        return {};
    // The kept text is read again against the present start, because parts it leaves out depend on
    // that. "RSCALE=CHINESE;FREQ=YEARLY" read for a start on 四月初一 gives month 4, day 1; once the
    // start is 五月初二 it reads as month 5, day 2, no longer equals the fields, and the rule is
    // written afresh.
    if (!rule.text.empty()) {
        if (std::optional<Recurrence> asRead = readRule(rule.text, details, nullptr)) {
            Recurrence fields = rule;
            // Cleared on both sides so that only the fields decide the comparison.
            fields.text.clear();
            asRead->text.clear();
            if (*asRead == fields)
                return rule.text;
        }
    }
    // Reached when there is no kept text, when it can no longer be read, or when a field has
    // changed since.
    return freshText(rule, details);
}

}  // namespace agenda
