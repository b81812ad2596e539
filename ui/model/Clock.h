// Today's date for the window. One small object so tests can pin "today" while the
// program itself reads the system's local date.
#pragma once

#include <QDate>
#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    // The local time; a clock that knows only the date says the day has just begun.
    virtual QDateTime now() const { return today().startOfDay(); }
};

// The system's local date.
class SystemClock final : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A fixed moment, for tests: noon of the given day unless a time is set.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDate day) : now_(day, QTime(12, 0)) {}
    QDate today() const override { return now_.date(); }
    QDateTime now() const override { return now_; }
    void set(QDate day) { now_ = QDateTime(day, QTime(12, 0)); }
    void set(const QDateTime& moment) { now_ = moment; }

private:
    QDateTime now_;
};

// Milliseconds from `now` to the next local midnight, at least 1. Computed from the
// date so a day of 23 or 25 hours (a daylight-saving change) still ends at its midnight.
inline qint64 msecsToNextMidnight(const QDateTime& now) {
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    return qMax<qint64>(1, now.msecsTo(midnight));
}
