// An alarm on the wall clock: it rings at a local moment as the wall clock tells it, and
// also whenever that clock is set (by hand, by time synchronisation), the time zone
// changes and after a resume from suspend, the times a day can change without its
// midnight being reached in the machine's own count. Nothing wakes in between: no
// periodic timer. Clock changes are noticed on Linux (timerfd) and Windows
// (WM_TIMECHANGE); zone changes on Linux (/etc/localtime or /etc/timezone replaced or
// written, and nothing else in /etc); resumes through logind on D-Bus and on Windows;
// elsewhere only the moment rings.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

class WallClockAlarm : public QObject {
    Q_OBJECT
public:
    explicit WallClockAlarm(QObject* parent = nullptr);
    // The zone is told by `localtime` and `timezone` in `zoneFolder` (the system's /etc;
    // another folder in tests).
    WallClockAlarm(const QString& zoneFolder, QObject* parent);
    ~WallClockAlarm() override;

    // Rings once at `moment` (or at once when it has passed), replacing any earlier one.
    void ringAt(const QDateTime& moment);

signals:
    void rang();

private slots:
    void resumed(bool goingToSleep);

private:
    void ringLater();
#ifdef Q_OS_LINUX
    void readTimer();
    void watchZone(const QString& zoneFolder);
    void readZoneChanges();
    int timer_ = -1;
    QSocketNotifier* readable_ = nullptr;
    int zoneWatch_ = -1;  // inotify on the zone's folder
    QSocketNotifier* zoneReadable_ = nullptr;
#endif
    QTimer* fallback_ = nullptr;  // where no wall-clock timer exists
    bool ringPending_ = false;
};
