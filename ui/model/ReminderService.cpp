#include "ReminderService.h"

#include "DayFacts.h"
#include "WallClockAlarm.h"
#include "engine/calendar_days.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int64_t kDay = 86400;
// A fired reminder is remembered this long: longer than the missed span, so a clock set a
// few days back does not ring them again.
constexpr int64_t kRemembered = 7 * kDay;
// Without a reminder in this span the alarm looks again at its end.
constexpr int64_t kHorizon = 400 * kDay;

QString dayWords(int64_t day, int64_t today) {
    switch (day - today) {
    case -1: return QStringLiteral("昨天");
    case 0: return QStringLiteral("今天");
    case 1: return QStringLiteral("明天");
    case 2: return QStringLiteral("后天");
    default: break;
    }
    const calendar_days::Ymd d = calendar_days::fromDayNumber(day);
    const calendar_days::Ymd now = calendar_days::fromDayNumber(today);
    const QString monthDay = QStringLiteral("%1月%2日").arg(d.month).arg(d.day);
    return d.year == now.year ? monthDay : QStringLiteral("%1年%2").arg(d.year).arg(monthDay);
}

bool isLunar(const agenda::Recurrence& rule) {
    return rule.kind == agenda::Recurrence::Kind::LunarYearly || rule.kind == agenda::Recurrence::Kind::LunarMonthly;
}
}  // namespace

QString reminderBody(const agenda::DueReminder& reminder, int64_t today) {
    QString text = dayWords(reminder.start.day, today);
    bool closed = false;  // the text ends in a bracket: no space before the time
    if (isLunar(reminder.event->recurrence)) {
        const calendar_days::Ymd d = calendar_days::fromDayNumber(reminder.start.day);
        if (std::optional<LunarDateText> lunar = lunarDateText(d.year, d.month, d.day)) {
            text += QStringLiteral("（农历%1）").arg(lunar->monthDay);
            closed = true;
        }
    }
    if (!closed)
        text += QLatin1Char(' ');
    if (reminder.details->allDay)
        return text + QStringLiteral("全天");
    return text + QStringLiteral("%1:%2").arg(reminder.start.minute / 60, 2, 10, QLatin1Char('0'))
                      .arg(reminder.start.minute % 60, 2, 10, QLatin1Char('0'));
}

ReminderService::ReminderService(QString recordFile, QObject* parent, Clock clock)
    : QObject(parent), clock_(std::move(clock)), fired_(std::move(recordFile)) {
    QString error;
    if (!fired_.load(&error))
        std::fprintf(stderr, "Calendar: reminders: %s: %s\n", qPrintable(fired_.file()), qPrintable(error));
    alarm_ = new WallClockAlarm(this);
    connect(alarm_, &WallClockAlarm::rang, this, &ReminderService::check);
}

// The instant of the last look is kept for the next start's missed span.
ReminderService::~ReminderService() {
    QString error;
    if (fired_.checkedUntil() && !fired_.save(&error))
        std::fprintf(stderr, "Calendar: reminders: %s: %s\n", qPrintable(fired_.file()), qPrintable(error));
}

int64_t ReminderService::now() const {
    return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
}

void ReminderService::setEvents(std::vector<agenda::Event> events) {
    events_ = std::move(events);
    check();
}

void ReminderService::check() {
    const int64_t at = now();
    // From the last look, but never more than the missed span back; a clock set back
    // leaves nothing to catch up on.
    // A record that cannot be read says nothing of what rang: nothing is caught up then,
    // rather than ringing the same reminders at every start.
    const int64_t missedFrom = fired_.unknownPast() ? at : at - kMissedSpan;
    const int64_t from = std::min(at, std::max(fired_.checkedUntil().value_or(missedFrom), at - kMissedSpan));
    const int64_t today = agenda::localOf(at).day;
    std::vector<ReminderNotice> notices;
    for (const agenda::DueReminder& r : agenda::remindersDue(events_, from, at)) {
        FiredReminders::Key key{r.event->uid, r.start, FiredReminders::reminderCode(r.details->reminder)};
        if (fired_.contains(key))
            continue;
        fired_.add(std::move(key), r.due);
        notices.push_back({QString::fromStdString(r.event->uid), QString::fromStdString(r.details->title),
                           reminderBody(r, today), r.due});
    }
    fired_.setCheckedUntil(at);
    if (!notices.empty()) {
        fired_.forgetBefore(at - kRemembered);
        QString error;
        if (!fired_.save(&error))
            std::fprintf(stderr, "Calendar: reminders: %s: %s\n", qPrintable(fired_.file()), qPrintable(error));
    }
    armedFor_ = agenda::nextDue(events_, at, at + kHorizon).value_or(at + kHorizon);
    alarm_->ringAt(QDateTime::fromSecsSinceEpoch(*armedFor_));
    // Last: a listener may hand over new events, which looks again from here.
    for (const ReminderNotice& notice : notices)
        emit remind(notice);
}
