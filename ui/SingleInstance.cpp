#include "ui/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

namespace {
constexpr QByteArrayView kActivate = "activate\n";
constexpr int kTimeoutMs = 2000;
}  // namespace

QString instanceServerName(const QString& appId) {
#ifdef Q_OS_UNIX
    // The runtime directory is the user's own (mode 0700), so nobody else can take the name.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!dir.isEmpty())
        return QDir(dir).filePath(appId + QStringLiteral(".instance"));
#endif
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return appId + u'-' + user;
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {
#ifndef Q_OS_UNIX
    // A pipe only this user may open. (On Unix the runtime directory already does that, and
    // this option would make listen() replace a live socket instead of failing.)
    server_.setSocketOptions(QLocalServer::UserAccessOption);
#endif
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(*socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            readRequest(*socket);
        }
    });
}

bool SingleInstance::claim() {
    // Asking first matters on Windows, where a second server may listen on a live pipe name.
    if (askRunningInstance())
        return false;
    if (server_.listen(serverName_))
        return true;
    if (server_.serverError() == QAbstractSocket::AddressInUseError) {
        // Either a start racing this one has just taken the name, or nobody answers on it
        // because a killed instance left its socket behind.
        if (askRunningInstance())
            return false;
        QLocalServer::removeServer(serverName_);
        server_.listen(serverName_);
    }
    return true;  // listening or not, this start goes on: running alone beats not running
}

bool SingleInstance::askRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(kActivate.data(), kActivate.size());
    const bool sent = socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::readRequest(QLocalSocket& socket) {
    while (socket.canReadLine()) {
        if (socket.readLine() == kActivate)
            emit activationRequested();
    }
}

void bringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}
