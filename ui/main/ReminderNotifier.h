// Shows a reminder on the desktop: a notification through the desktop's notification
// service (org.freedesktop.Notifications on D-Bus) on Linux, the system tray's message
// elsewhere. A reminder that cannot be shown (no notification service) is said on
// stderr; it still counts as rung, as it would once shown and missed by the user.
#pragma once

#include "ui/model/ReminderService.h"

#include <QObject>
#include <QString>

class QSystemTrayIcon;

class ReminderNotifier : public QObject {
    Q_OBJECT
public:
    // `iconName`: the program's icon in the icon theme (its application id).
    explicit ReminderNotifier(QString iconName, QObject* parent = nullptr);

    void show(const ReminderNotice& notice);

private:
    QString iconName_;
#ifndef Q_OS_LINUX
    QSystemTrayIcon* tray_ = nullptr;
#endif
};
