// Today's date for the window. One small object so tests can pin "today" while the
// program itself reads the system's local date.
#pragma once

#include <QDate>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

// The system's local date.
class SystemClock final : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
};

// A fixed date, for tests.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDate day) : day_(day) {}
    QDate today() const override { return day_; }
    void set(QDate day) { day_ = day; }

private:
    QDate day_;
};
