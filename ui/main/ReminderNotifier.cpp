/*
 * Turns one notice into one desktop message by a route fixed at compile time. On Linux, show()
 * builds a Notify call, sends it over the session bus and leaves a watcher to collect the reply;
 * elsewhere it creates a tray icon on first use and gives it the text. Both routes check for their
 * service first and report failure through reportUnshown, so the caller learns nothing of the
 * outcome.
 */
#include "ReminderNotifier.h"

#include <cstdio>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#else
#include <QApplication>
#include <QSystemTrayIcon>
#endif

namespace {
const QString kAppName = QStringLiteral("澄星万年历");

void reportUnshown(const QString& title, const QString& reason) {
    std::fprintf(stderr, "Calendar: reminder \"%s\" not shown: %s\n", title.toLocal8Bit().constData(),
                 reason.toLocal8Bit().constData());
}
}  // namespace

ReminderNotifier::ReminderNotifier(QString iconName, QObject* parent)
    : QObject(parent), iconName_(std::move(iconName)) {}

#ifdef Q_OS_LINUX
// Asynchronous: a slow or absent notification service never holds up the windows.
void ReminderNotifier::show(const ReminderNotice& notice) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        reportUnshown(notice.title, QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), iconName_},
                            {QStringLiteral("category"), QStringLiteral("reminder")}};
    // Notify reads its arguments by position and exact D-Bus type, hence the casts: 0 replaces no
    // earlier notification, the empty list offers no buttons and -1 leaves the expiry to the
    // server.
    call << kAppName << quint32(0) << iconName_ << notice.title << notice.body << QStringList() << hints
         << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // The title is copied, as the notice may be gone when the reply arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [title = notice.title](QDBusPendingCallWatcher* w) {
        if (w->isError())
            reportUnshown(title, w->error().message());
        // Deferred, because the watcher is still emitting this signal.
        w->deleteLater();
    });
}
#else
void ReminderNotifier::show(const ReminderNotice& notice) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        reportUnshown(notice.title, QStringLiteral("no system tray"));
        return;
    }
    // One icon serves all later notices; it must be visible before showMessage has any effect.
    if (!tray_) {
        tray_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
        tray_->setToolTip(kAppName);
        tray_->show();
    }
    tray_->showMessage(notice.title, notice.body, QSystemTrayIcon::Information);
}
#endif
