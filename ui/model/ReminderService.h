// The events' reminders rung at their moment: one wall-clock alarm set to the next one due
// (nothing wakes in between), set again whenever the events change, the clock is set, the
// time zone changes or the machine resumes. Reminders missed while the program was closed
// or the machine asleep ring once at the next look, when they fell within the last 24
// hours; each rings once (FiredReminders). Delivery is the owner's: it listens to remind().
#pragma once

#include "FiredReminders.h"
#include "agenda/Event.h"
#include "agenda/Reminders.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class WallClockAlarm;

struct ReminderNotice {
    QString uid;
    QString title;  // the occurrence's title
    QString body;   // when it is, as reminderBody() says it
    int64_t due = 0;
};

// When an occurrence is, for the notice: "今天 14:30", "明天 全天", "12月25日 09:00",
// "2027年1月3日 全天"; a lunar rule's occurrence also names its lunar date,
// "明天（农历八月十五）全天". `today` is the local day it is said on.
QString reminderBody(const agenda::DueReminder& reminder, int64_t today);

class ReminderService : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<int64_t()>;  // seconds since 1970
    // `clock` stands in for the system's (tests); the record lives in `recordFile`.
    explicit ReminderService(QString recordFile, QObject* parent = nullptr, Clock clock = {});
    ~ReminderService() override;

    // The events to remind of; looks at once, as a change can make a reminder due.
    void setEvents(std::vector<agenda::Event> events);

    // The instant the alarm is set for: the next reminder, or a year on when none is near.
    std::optional<int64_t> armedFor() const { return armedFor_; }

    static constexpr int64_t kMissedSpan = 24 * 3600;

public slots:
    // Rings what is due since the last look (at most kMissedSpan back) and sets the alarm.
    void check();

signals:
    void remind(const ReminderNotice& notice);

private:
    int64_t now() const;

    Clock clock_;
    FiredReminders fired_;
    std::vector<agenda::Event> events_;
    WallClockAlarm* alarm_ = nullptr;
    std::optional<int64_t> armedFor_;
};
