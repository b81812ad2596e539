// One running program per user: a later start hands over to the running one, which comes
// to the front, and then ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;
class QWidget;

// The local-socket name of the running instance of `appId` for the current user: a path
// in the user's runtime directory on Unix, a pipe name with the user's name elsewhere.
QString instanceServerName(const QString& appId);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // True when this process is now the running instance and listens for later starts;
    // false when another instance answered and was asked to come to the front. A socket
    // left by a killed instance is removed, so it never blocks a start.
    bool claim();

signals:
    // A later start asked this instance to show its windows.
    void activationRequested();

private:
    bool askRunningInstance();
    void readRequest(QLocalSocket& socket);

    QString serverName_;
    QLocalServer server_;
};

// Shows `window` in front: restored when minimized (keeping a maximized state), raised and
// activated.
void bringToFront(QWidget& window);
