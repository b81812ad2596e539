/*
 * Checks a date entered in either calendar and answers with an Outcome: the Gregorian day, its
 * wording in the other calendar, and a refusal text when the date cannot be used. fromGregorian()
 * and fromLunar() both end with the same range test, which adds a refusal but leaves the day and
 * wording filled, so a caller must look at the refusal and not only at the day. lunarMonths() and
 * lunarDayNames() supply the choices for a lunar entry, and lunarEntryOf() converts a day back
 * into one. Nothing is stored between calls.
 */
#include "GoToDate.h"

#include "DayFacts.h"
#include "LocaleNames.h"
#include "engine/calendar_days.h"
#include "engine/clsDate.h"
#include "engine/lunar_calendar.h"

namespace GoToDate {

namespace {

QString dateWords(QDate day) {
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

QString weekdayWords(QDate day) {
    return LocaleNames::weekdayName(weekdayOf(day.year(), day.month(), day.day()));
}

QString monthName(int month, bool leap) {
    return QString::fromStdString(LunarMonthName(month, leap));
}

bool inLunarTables(int year) {
    return year >= lunar_calendar::kFirstYear && year <= lunar_calendar::kLastYear;
}

// Both ends of the range are included; an invalid day is never in range.
bool inRange(QDate day, const Range& range) {
    return day.isValid() && day >= range.first && day <= range.last;
}

// The lunar entry's day, by the engine's exact tables: nothing carries over.
QDate gregorianOf(const LunarEntry& entry) {
    const std::optional<int64_t> number =
        lunar_calendar::dayNumberOf({entry.year, entry.month, entry.leap, entry.day});
    // No number means the tables have no such lunar day; the null QDate passes that on.
    if (!number)
        return {};
    const calendar_days::Ymd ymd = calendar_days::fromDayNumber(*number);
    return QDate(ymd.year, ymd.month, ymd.day);
}

} // namespace

QList<LunarMonth> lunarMonths(int year) {
    // A year outside the tables has no known months: lunar_calendar answers 0 days.
    QList<LunarMonth> months;
    const int leap = lunar_calendar::leapMonth(year);
    for (int month = 1; month <= 12; ++month) {
        // The plain month comes before its leap twin, so a year whose leap month is 4 lists 四月,
        // then 闰四月, then 五月, thirteen entries in all.
        for (const bool isLeap : {false, true}) {
            if (isLeap && month != leap)
                continue;
            // A length of 0 marks a month that does not exist, so a year outside the tables ends
            // with an empty list.
            if (const int length = lunar_calendar::monthLength(year, month, isLeap); length > 0)
                months.append({month, isLeap, monthName(month, isLeap), length});
        }
    }
    return months;
}

QStringList lunarDayNames(int length) {
    // Used only for its day names, so no date is set on it. A length of 0 gives an empty list.
    const clsDate names;
    QStringList days;
    for (int day = 1; day <= length; ++day)
        days.append(QString::fromStdString(names.CDayStr(day)));
    return days;
}

std::optional<LunarEntry> lunarEntryOf(QDate day) {
    // An invalid QDate has no year, month or day to turn into a day number, so it must be stopped
    // here.
    if (!day.isValid())
        return std::nullopt;
    const std::optional<lunar_calendar::LunarDate> lunar =
        lunar_calendar::lunarDateOf(calendar_days::dayNumber(day.year(), day.month(), day.day()));
    if (!lunar)
        return std::nullopt;
    return LunarEntry{lunar->year, lunar->month, lunar->leap, lunar->day};
}

Outcome fromGregorian(QDate day, const Range& range) {
    Outcome outcome;
    if (!day.isValid()) {
        outcome.refusal = QStringLiteral("没有这一天。");
        return outcome;
    }
    outcome.day = day;
    // A day without a lunar date is still accepted; only its counterpart stays empty.
    if (const auto lunar = lunarDateText(day.year(), day.month(), day.day()))
        outcome.counterpart =
            QStringLiteral("农历 %1年 %2 %3").arg(lunar->year, lunar->monthDay, weekdayWords(day));
    // Tested last, so a day outside the range still shows its lunar counterpart beside the
    // refusal.
    if (!inRange(day, range))
        outcome.refusal = outsideRangeText(range);
    return outcome;
}

// The checks narrow from year to month to day, so the refusal names the first part that is wrong.
// The month's length is asked for only once the year is known to be in the tables.
Outcome fromLunar(const LunarEntry& entry, const Range& range) {
    Outcome outcome;
    // A year the tables do not hold lies outside the range: the range is what to say.
    if (!inLunarTables(entry.year)) {
        outcome.refusal = outsideRangeText(range);
        return outcome;
    }
    const int length = lunar_calendar::monthLength(entry.year, entry.month, entry.leap);
    // Typically a leap month asked of a year that does not have it.
    if (length == 0) {
        outcome.refusal = QStringLiteral("农历%1年没有%2。")
                              .arg(entry.year)
                              .arg(monthName(entry.month, entry.leap));
        return outcome;
    }
    // Day 30 of a 29-day month is refused with the real length instead of becoming the first of
    // the next month. This must precede gregorianOf(), whose result is used unchecked.
    if (entry.day < 1 || entry.day > length) {
        outcome.refusal = QStringLiteral("农历%1年%2只有%3天。")
                              .arg(entry.year)
                              .arg(monthName(entry.month, entry.leap))
                              .arg(length);
        return outcome;
    }
    outcome.day = gregorianOf(entry);
    outcome.counterpart =
        QStringLiteral("公历 %1 %2").arg(dateWords(outcome.day), weekdayWords(outcome.day));
    if (!inRange(outcome.day, range))
        outcome.refusal = outsideRangeText(range);
    return outcome;
}

QString outsideRangeText(const Range& range) {
    return QStringLiteral("只能转到%1至%2之间的日期。")
        .arg(dateWords(range.first), dateWords(range.last));
}

} // namespace GoToDate
