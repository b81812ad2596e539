#include "WallClockAlarm.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <limits>

#ifdef CALENDAR_HAVE_DBUS
#include <QDBusConnection>
#endif

#ifdef Q_OS_LINUX
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>

namespace {
// The messages Windows sends every top-level window when the clock is set or the system
// resumes.
class TimeChangeFilter final : public QAbstractNativeEventFilter {
public:
    explicit TimeChangeFilter(WallClockAlarm& alarm) : alarm_(alarm) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_TIMECHANGE ||
            (msg->message == WM_POWERBROADCAST && msg->wParam == PBT_APMRESUMEAUTOMATIC))
            QMetaObject::invokeMethod(&alarm_, "rang", Qt::QueuedConnection);
        return false;
    }

private:
    WallClockAlarm& alarm_;
};
}  // namespace
#endif

WallClockAlarm::WallClockAlarm(QObject* parent) : WallClockAlarm(QStringLiteral("/etc"), parent) {}

WallClockAlarm::WallClockAlarm(const QString& zoneFolder, QObject* parent) : QObject(parent) {
#ifdef Q_OS_LINUX
    timer_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer_ >= 0) {
        readable_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
        connect(readable_, &QSocketNotifier::activated, this, &WallClockAlarm::readTimer);
    }
    watchZone(zoneFolder);
#else
    Q_UNUSED(zoneFolder);
#endif
#ifdef Q_OS_WIN
    auto* filter = new TimeChangeFilter(*this);
    QCoreApplication::instance()->installNativeEventFilter(filter);
    connect(this, &QObject::destroyed, [filter] {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(filter);
        delete filter;
    });
#endif
#ifdef CALENDAR_HAVE_DBUS
    // logind tells of a suspend before and after it; without a system bus (a container, a
    // test) this connects to nothing and the program runs on.
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(resumed(bool)));
#endif
}

WallClockAlarm::~WallClockAlarm() {
#ifdef Q_OS_LINUX
    if (timer_ >= 0)
        ::close(timer_);
    if (zoneWatch_ >= 0)
        ::close(zoneWatch_);
#endif
}

void WallClockAlarm::ringAt(const QDateTime& moment) {
#ifdef Q_OS_LINUX
    // An absolute time on the wall clock, cancelled when that clock is set: both a reached
    // moment and a changed clock make the descriptor readable. A moment before 1970 (a
    // clock set to year 1) has no absolute time there: the descriptor then only watches
    // for a set clock, and the fallback waits for the moment.
    const qint64 ms = moment.toMSecsSinceEpoch();
    if (timer_ >= 0) {
        constexpr qint64 kFarMs = qint64(std::numeric_limits<std::int32_t>::max()) * 1000;
        const qint64 at = ms > 0 ? ms : kFarMs;
        itimerspec when{};
        when.it_value.tv_sec = time_t(at / 1000);
        when.it_value.tv_nsec = long(at % 1000) * 1'000'000;
        const bool armed =
            ::timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0;
        if (armed && ms > 0) {
            if (fallback_)
                fallback_->stop();
            return;
        }
    }
#endif
    if (!fallback_) {
        fallback_ = new QTimer(this);
        fallback_->setSingleShot(true);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, &WallClockAlarm::rang);
    }
    const qint64 wait = qMax<qint64>(0, QDateTime::currentDateTime().msecsTo(moment));
    fallback_->start(int(qMin<qint64>(wait, std::numeric_limits<int>::max())));
}

#ifdef Q_OS_LINUX
void WallClockAlarm::readTimer() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(timer_, &expirations, sizeof expirations);
    // ECANCELED: the clock was set. Either way the owner looks at the day and arms again;
    // until then the descriptor stays quiet.
    if (n == sizeof expirations || (n < 0 && errno == ECANCELED)) {
        if (n < 0) {
            // A cancelled timer stays readable until it is set again: disarm it now, in
            // case the owner does not arm it.
            itimerspec off{};
            ::timerfd_settime(timer_, 0, &off, nullptr);
        }
        emit rang();
    }
}

namespace {
// The two names that say the local zone: /etc/localtime, a link usually replaced by a
// rename (timedatectl) or removed and made again (ln -sf), sometimes a copy written in
// place; /etc/timezone, the zone's name on Debian.
bool namesTheZone(const char* name) {
    return std::strcmp(name, "localtime") == 0 || std::strcmp(name, "timezone") == 0;
}
}  // namespace

// The folder's entries, not the files: a replaced file is a new one, which a watch on the
// old would never see. Everything else written there (resolv.conf, passwd, apt's files)
// is read and let go.
void WallClockAlarm::watchZone(const QString& zoneFolder) {
    zoneWatch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (zoneWatch_ < 0)
        return;
    constexpr std::uint32_t kChanges =
        IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE | IN_ATTRIB;
    if (::inotify_add_watch(zoneWatch_, QFile::encodeName(zoneFolder).constData(), kChanges) < 0) {
        ::close(zoneWatch_);
        zoneWatch_ = -1;
        return;
    }
    zoneReadable_ = new QSocketNotifier(zoneWatch_, QSocketNotifier::Read, this);
    connect(zoneReadable_, &QSocketNotifier::activated, this, &WallClockAlarm::readZoneChanges);
}

void WallClockAlarm::readZoneChanges() {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool zone = false;
    for (;;) {
        const ssize_t n = ::read(zoneWatch_, buffer, sizeof buffer);
        if (n <= 0)
            break;  // EAGAIN: all read
        for (ssize_t at = 0; at < n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            // A lost queue may have held a change of the zone.
            if ((event.mask & IN_Q_OVERFLOW) || (event.len > 0 && namesTheZone(name)))
                zone = true;
            at += ssize_t(sizeof event + event.len);
        }
    }
    if (zone)
        ringLater();
}
#endif

void WallClockAlarm::resumed(bool goingToSleep) {
    if (!goingToSleep)
        ringLater();
}

// The signal comes from Qt DBus's own dispatch: rung from this object's event loop.
void WallClockAlarm::ringLater() {
    if (ringPending_)
        return;
    ringPending_ = true;
    QTimer::singleShot(0, this, [this] {
        ringPending_ = false;
        emit rang();
    });
}
