/*
 * Translates between an agenda event and the flat values an editor form shows. fieldsOf turns an
 * event into fields, problemOf checks what was entered, and eventOf lays the fields over the event
 * they came from. Timed events are shown on the viewer's clock and go back to the zone the event
 * keeps. eventOf compares the fields with what the old event would have shown, so parts the form
 * cannot express survive an unrelated edit. It takes the date without testing it, so problemOf
 * must have returned an empty text first.
 */
#include "ui/model/EventForm.h"

#include "ui/model/AgendaText.h"
#include "ui/model/GoToDate.h"

#include "agenda/Zones.h"

#include <algorithm>

namespace EventForm {

namespace {

using lunar_calendar::Skip;

// Reduces a rule to the one choice the list can show, so rules that differ only in interval, count
// or days give the same result. eventOf relies on this: an equal result means that the user left
// the repeat alone.
Repeat repeatOf(const agenda::Recurrence& rule) {
    switch (rule.kind) {
    case agenda::Recurrence::Kind::None:
        return Repeat::None;
    case agenda::Recurrence::Kind::LunarYearly:
        return Repeat::LunarYearly;
    case agenda::Recurrence::Kind::LunarMonthly:
        return Repeat::LunarMonthly;
    case agenda::Recurrence::Kind::Gregorian:
        break;
    }
    switch (rule.frequency) {
    case agenda::Frequency::Daily:
        return Repeat::Daily;
    case agenda::Frequency::Weekly:
        return Repeat::Weekly;
    case agenda::Frequency::Monthly:
        return Repeat::Monthly;
    case agenda::Frequency::Yearly:
        break;
    }
    return Repeat::Yearly;
}

// Sets only the kind and, for Gregorian rules, the frequency; all else keeps its default. For
// lunar choices eventOf fills in the months and days afterwards.
agenda::Recurrence freshRule(Repeat repeat) {
    agenda::Recurrence rule;
    switch (repeat) {
    case Repeat::None:
        break;
    case Repeat::Daily:
    case Repeat::Weekly:
    case Repeat::Monthly:
    case Repeat::Yearly:
        rule.kind = agenda::Recurrence::Kind::Gregorian;
        rule.frequency = repeat == Repeat::Daily     ? agenda::Frequency::Daily
                         : repeat == Repeat::Weekly  ? agenda::Frequency::Weekly
                         : repeat == Repeat::Monthly ? agenda::Frequency::Monthly
                                                     : agenda::Frequency::Yearly;
        break;
    case Repeat::LunarYearly:
        rule.kind = agenda::Recurrence::Kind::LunarYearly;
        break;
    case Repeat::LunarMonthly:
        rule.kind = agenda::Recurrence::Kind::LunarMonthly;
        break;
    }
    return rule;
}

// Minutes since midnight, seconds dropped: 09:30 gives 570.
int minuteOf(QTime time) {
    return time.hour() * 60 + time.minute();
}

// Takes 0 to 1439, where 570 gives 09:30; 1440 would ask for hour 24, which QTime holds as
// invalid.
QTime timeOf(int32_t minute) {
    return QTime(minute / 60, minute % 60);
}

// A timed event's start or end on the viewer's clock, which the form shows.
agenda::DateTime shownOf(const agenda::Details& d, const agenda::DateTime& t) {
    // An all-day date is no instant, and converting it between zones could move it to a
    // neighbouring day, so it passes through unchanged.
    return d.allDay ? t : agenda::localOf(agenda::instantOf(t));
}

// The time the form gives (the viewer's clock) in the zone the event keeps: a time new to
// the event the viewer's zone by name, so that it stays at its instant wherever it is
// read; one read from a file its own zone (or UTC, or floating), as it was written.
agenda::DateTime keptOf(const agenda::DateTime& shown, const agenda::DateTime& before, bool isNew) {
    if (isNew) {
        agenda::DateTime t = shown;
        // When the system gives no zone name, the time stays as the form built it.
        if (std::string zone = agenda::localZoneName(); !zone.empty()) {
            t.kind = agenda::DateTime::Kind::Zoned;
            t.zone = zone;
        }
        return t;
    }
    // A floating time has no zone to convert to, so the hours on the form are stored directly.
    if (before.kind == agenda::DateTime::Kind::Floating)
        return shown;
    // The conversion goes through the instant, so the day may change too: 07:00 entered at UTC+8
    // for an event kept in UTC becomes 23:00 of the day before.
    return agenda::inZoneOf(agenda::instantOf(shown), before);
}

} // namespace

QList<Repeat> repeats() {
    return {Repeat::None,   Repeat::Daily,       Repeat::Weekly,      Repeat::Monthly,
            Repeat::Yearly, Repeat::LunarYearly, Repeat::LunarMonthly};
}

QString repeatText(Repeat repeat) {
    switch (repeat) {
    case Repeat::None:
        return QStringLiteral("不重复");
    case Repeat::Daily:
        return QStringLiteral("每天");
    case Repeat::Weekly:
        return QStringLiteral("每周");
    case Repeat::Monthly:
        return QStringLiteral("每月");
    case Repeat::Yearly:
        return QStringLiteral("每年");
    case Repeat::LunarYearly:
        return QStringLiteral("农历每年");
    case Repeat::LunarMonthly:
        return QStringLiteral("农历每月");
    }
    return {};
}

QList<Skip> skips() {
    return {Skip::Backward, Skip::Forward, Skip::Omit};
}

QString skipText(Skip skip) {
    switch (skip) {
    case Skip::Backward:
        return QStringLiteral("提前（闰月按本月，三十按廿九）");
    case Skip::Forward:
        return QStringLiteral("推后（按下一天）");
    case Skip::Omit:
        return QStringLiteral("当年不提");
    }
    return {};
}

bool isLunar(Repeat repeat) {
    return repeat == Repeat::LunarYearly || repeat == Repeat::LunarMonthly;
}

Fields newOn(QDate day) {
    Fields fields;
    fields.gregorian = day;
    // Fills the lunar fields as well, so both calendars name the same day. Outside the lunar
    // tables they keep their defaults, and the result is ignored because the Gregorian date is the
    // one in use.
    setLunarFrom(fields, day);
    fields.lunarDate = false;
    return fields;
}

// On failure the fields are left untouched. lunarDate is not changed either way; switching the
// calendar is up to the caller.
bool setLunarFrom(Fields& fields, QDate day) {
    const std::optional<GoToDate::LunarEntry> lunar = GoToDate::lunarEntryOf(day);
    if (!lunar)
        return false;
    fields.lunarYear = lunar->year;
    fields.lunarMonth = lunar->month;
    fields.lunarLeap = lunar->leap;
    fields.lunarDay = lunar->day;
    return true;
}

Fields fieldsOf(const agenda::Event& event) {
    const agenda::Details& d = event.details;
    const agenda::DateTime start = shownOf(d, d.start);
    const agenda::DateTime end = shownOf(d, d.end);
    // Starts from the day on the viewer's clock, which can differ from the day stored in the
    // event's own zone.
    Fields fields = newOn(dateOfDayNumber(start.day));
    fields.title = QString::fromStdString(d.title);
    fields.notes = QString::fromStdString(d.notes);
    fields.reminder = d.reminder;
    fields.allDay = d.allDay;
    if (!d.allDay) {
        fields.start = timeOf(start.minute);
        // The form has a single date, so an end on a later day shows as the last minute of the
        // start day: 22:00 to 01:00 reads 22:00 to 23:59.
        fields.end = end.day == start.day ? timeOf(end.minute) : QTime(23, 59);
    }
    fields.repeat = repeatOf(event.recurrence);
    // A lunar rule is shown with its date in lunar form. For other rules the stored skip is not
    // read and the field keeps its default.
    if (isLunar(fields.repeat)) {
        fields.lunarDate = true;
        fields.skip = event.recurrence.skip;
    }
    return fields;
}

// Only the calendar chosen by lunarDate is read; the fields of the other one may be out of date. A
// lunar date that does not exist, such as day 30 of a 29-day month, gives an invalid QDate.
QDate dateOf(const Fields& fields) {
    if (!fields.lunarDate)
        return fields.gregorian.isValid() ? fields.gregorian : QDate();
    const std::optional<int64_t> day = lunar_calendar::dayNumberOf(
        {fields.lunarYear, fields.lunarMonth, fields.lunarLeap, fields.lunarDay});
    return day ? dateOfDayNumber(*day) : QDate();
}

// Returns the first problem found, so the order matters: the lunar range check needs a day already
// known to be valid.
QString problemOf(const Fields& fields) {
    if (fields.title.trimmed().isEmpty())
        return QStringLiteral("请填写标题。");
    const QDate day = dateOf(fields);
    if (!day.isValid())
        return fields.lunarDate ? QStringLiteral("农历%1年没有这一天。").arg(fields.lunarYear)
                                : QStringLiteral("请填写日期。");
    // The date may have been entered in the Gregorian calendar and lie outside the lunar tables,
    // where eventOf would find no lunar month and day for the rule.
    if (isLunar(fields.repeat) && !GoToDate::lunarEntryOf(day))
        return QStringLiteral("农历重复只能用于农历%1—%2年之间的日期。")
            .arg(lunar_calendar::kFirstYear)
            .arg(lunar_calendar::kLastYear);
    // Start and end share one date, so equal times are refused, and so is an end past midnight.
    if (!fields.allDay && minuteOf(fields.end) <= minuteOf(fields.start))
        return QStringLiteral("结束时间须晚于开始时间。");
    if (fields.reminder.kind == agenda::Reminder::Kind::Before && fields.reminder.amount < 1)
        return QStringLiteral("提醒的提前量至少为 1。");
    return {};
}

// Works on its own copy of the event. The old day, the all-day flag and the length are read before
// anything is overwritten, since the later steps compare against them.
agenda::Event eventOf(const Fields& fields, agenda::Event base) {
    agenda::Details& d = base.details;
    const int64_t day = dayNumberOf(dateOf(fields));
    const agenda::DateTime shownStart = shownOf(d, d.start);
    // Compares days as the viewer sees them, the same way fieldsOf showed them.
    const bool moved = shownStart.day != day;
    // A time where there was none (a new event, or an all-day one given hours) is in the
    // viewer's zone; a time that was written stays in the zone it was written in.
    const bool wasDate = d.allDay;
    // An all-day event keeps its length in days; anything else becomes one day long.
    const int64_t days = d.allDay && d.end.day > d.start.day ? d.end.day - d.start.day : 1;
    d.title = fields.title.trimmed().toStdString();
    d.notes = fields.notes.toStdString();
    d.reminder = fields.reminder;
    if (d.reminder.kind != agenda::Reminder::Kind::Before)
        d.reminder.amount = 0;
    // The lines above need the old flag, so it must not change before this point.
    d.allDay = fields.allDay;
    if (fields.allDay) {
        // Assigning whole values also drops an earlier zone and seconds. The end is exclusive: an
        // event from day 100 to 103 moved to day 200 ends at 203, and a one-day event ends at day
        // + 1.
        d.start = {day, 0};
        d.end = {day + days, 0};
    } else {
        // Seconds the file gave stay while the form's minute is the same.
        const agenda::DateTime shownEnd = shownOf(d, d.end);
        agenda::DateTime start{day, minuteOf(fields.start)};
        agenda::DateTime end{day, minuteOf(fields.end)};
        if (start.day == shownStart.day && start.minute == shownStart.minute)
            start.second = shownStart.second;
        if (end.day == shownEnd.day && end.minute == shownEnd.minute)
            end.second = shownEnd.second;
        // Copied because the next line overwrites d.start, while the line after it may still ask
        // for the old value.
        const agenda::DateTime startBefore = d.start;
        d.start = keptOf(start, startBefore, wasDate);
        d.end = keptOf(end, wasDate ? startBefore : d.end, wasDate);
    }

    agenda::Recurrence& rule = base.recurrence;
    // An unchanged Gregorian choice keeps its rule whole, even when the date moves. A lunar rule
    // names the month and day of its first date, so a move forces it to be rebuilt.
    if (fields.repeat != repeatOf(rule) || (isLunar(fields.repeat) && moved)) {
        const agenda::Recurrence before = rule;
        rule = freshRule(fields.repeat);
        // Interval, count and until carry over only when the same lunar repeat was moved; choosing
        // another repeat starts without them.
        if (isLunar(fields.repeat) && repeatOf(before) == fields.repeat) {
            rule.interval = before.interval;
            rule.count = before.count;
            rule.until = before.until;
        }
        // The rule's months and days are those of its first day.
        if (const std::optional<lunar_calendar::LunarDate> lunar =
                lunar_calendar::lunarDateOf(day)) {
            // A start on day 15 of leap month 4 gives the yearly rule months {4, leap} and days
            // {15}; the monthly rule gets only the days.
            if (fields.repeat == Repeat::LunarYearly)
                rule.months = {{lunar->month, lunar->leap}};
            if (isLunar(fields.repeat))
                rule.days = {lunar->day};
        }
    }
    // Stands outside the rebuild, so changing the skip alone leaves the rest of the rule as it
    // was.
    if (isLunar(fields.repeat))
        rule.skip = fields.skip;
    return base;
}

} // namespace EventForm
