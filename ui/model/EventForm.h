// The event editor's form without its widgets: an event as the fields show it and back,
// the choices a lunar date offers (the year's months with their 闰, the month's days) and
// what is wrong with an entry. The dialog only shows the fields and calls these.
#pragma once

#include "agenda/Event.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace EventForm {

enum class Repeat { None, Daily, Weekly, Monthly, Yearly, LunarYearly, LunarMonthly };

// The choices of the repeat list and the SKIP list, in their order, with their texts.
QList<Repeat> repeats();
QString repeatText(Repeat repeat);
QList<lunar_calendar::Skip> skips();
QString skipText(lunar_calendar::Skip skip);
bool isLunar(Repeat repeat);

struct Fields {
    QString title;
    bool lunarDate = false; // the date entered as a lunar date
    QDate gregorian;        // when !lunarDate
    int lunarYear = 0;      // when lunarDate
    int lunarMonth = 1;
    bool lunarLeap = false;
    int lunarDay = 1;
    bool allDay = true;
    QTime start{9, 0};
    QTime end{10, 0};
    Repeat repeat = Repeat::None;
    // For lunar repeats; BACKWARD keeps a birthday on 闰四月 or 三十 in the years that lack it.
    lunar_calendar::Skip skip = lunar_calendar::Skip::Backward;
    agenda::Reminder reminder;
    QString notes;

    friend bool operator==(const Fields&, const Fields&) = default;
};

// A new all-day event on the day, its date entered in the Gregorian calendar.
Fields newOn(QDate day);
// What the fields show of an event. A rule they cannot show whole (a Gregorian rule with
// BYDAY, say) shows its frequency and is kept as it is unless the repeat is changed.
Fields fieldsOf(const agenda::Event& event);

// The day the date fields name; invalid when they name none.
QDate dateOf(const Fields& fields);
// The lunar date of a day, for switching the date fields to lunar; none outside the tables.
bool setLunarFrom(Fields& fields, QDate day);

// What keeps the fields from being saved, in the user's words; empty when nothing does.
QString problemOf(const Fields& fields);

// `base` (the event edited, or a new one with its UID) with the fields applied; what the
// fields do not show (kept lines, exceptions, a rule's own parts) stays. The fields must
// have no problem.
agenda::Event eventOf(const Fields& fields, agenda::Event base);

} // namespace EventForm
