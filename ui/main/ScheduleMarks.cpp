#include "ui/main/ScheduleMarks.h"

#include "holidays/Schedule.h"

ArrangementLookup scheduleArrangements(const holidays::Schedule& schedule) {
    return [&schedule](int year, int month, int day) {
        // A listed day counts even in a year the schedule does not cover: the last days
        // of December can belong to the next year's notice.
        const holidays::Arrangement a = schedule.lookup(year, month, day);
        const QString holiday = QString::fromStdString(a.holiday);
        switch (a.kind) {
        case holidays::DayKind::Off: return DayArrangement{Arranged::Off, holiday};
        case holidays::DayKind::Work: return DayArrangement{Arranged::Work, holiday};
        case holidays::DayKind::None: break;
        }
        return DayArrangement{schedule.covers(year) ? Arranged::Ordinary : Arranged::NotCovered, {}};
    };
}
