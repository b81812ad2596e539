// Going straight to a day: what the date dialog offers for a lunar entry (the months of a
// year, the days of a month), what it shows beside an entry (the day in the other
// calendar, with its weekday) and whether the window can go there. Plain functions, so
// tests ask them without a dialog.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace GoToDate {

// The days the window can go to, first and last included.
struct Range {
    QDate first;
    QDate last;
};

// A lunar date as the dialog takes it.
struct LunarEntry {
    int year = 0;
    int month = 0;     // 1..12
    bool leap = false; // the leap month that follows regular month `month`
    int day = 0;       // 1..30

    friend bool operator==(const LunarEntry&, const LunarEntry&) = default;
};

// One month of a lunar year as the month list offers it.
struct LunarMonth {
    int month = 0; // 1..12
    bool leap = false;
    QString name;   // "正月", "闰二月", "冬月"
    int length = 0; // 29 or 30

    friend bool operator==(const LunarMonth&, const LunarMonth&) = default;
};

// The months of lunar year `year` in their order, the leap month (in a year that has one)
// right after the month it follows; empty for a year outside the lunar tables.
QList<LunarMonth> lunarMonths(int year);

// The names of the days of a lunar month of `length` days: "初一" .. "廿九" or "三十".
QStringList lunarDayNames(int length);

// The lunar date of a Gregorian day; none outside the lunar tables.
std::optional<LunarEntry> lunarEntryOf(QDate day);

// What an entry comes to.
struct Outcome {
    QDate day;           // the Gregorian day it names; invalid when it names none
    QString counterpart; // that day in the other calendar, with its weekday
    QString refusal;     // why the window cannot go there; empty when it can

    bool accepted() const { return refusal.isEmpty(); }
};

// A Gregorian entry; its counterpart reads e.g. "农历 癸卯(兔)年 闰二月十五 星期三".
Outcome fromGregorian(QDate day, const Range& range);
// A lunar entry; its counterpart reads e.g. "公历 2023年4月5日 星期三".
Outcome fromLunar(const LunarEntry& entry, const Range& range);

// The refusal of a day outside the range, which it names.
QString outsideRangeText(const Range& range);

} // namespace GoToDate
