#include "ui/SingleInstance.h"

#include "reasons/Reasons.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#else
#include <QLocalServer>
#include <QLocalSocket>
#endif

namespace {
constexpr QByteArrayView kActivate = "activate\n";
constexpr QByteArrayView kAnswer = "ok\n";
// A request longer than this is no request: the connection is closed unread.
constexpr qsizetype kMaxRequestBytes = 16;
// Connections served at once; more are closed at once, so a flood holds no descriptors.
constexpr int kMaxPeers = 8;
constexpr int kMaxTagChars = 64;

QString safeFileNamePart(const QString& text) {
    QString out;
    for (QChar c : text)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'_' || c == u'-' ? c : u'_';
    if (out.size() > kMaxTagChars) {
        // Long names keep a hash of the whole so two of them still differ.
        const QByteArray hash = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
        out = out.left(kMaxTagChars - 17) + u'-' + QString::fromLatin1(hash.left(16));
    }
    return out;
}
}  // namespace

QString displayTag(const QString& platformName, const QString& waylandDisplay,
                   const QString& x11Display) {
    if (platformName.startsWith(QStringLiteral("wayland")))
        return safeFileNamePart(QStringLiteral("wayland-") +
                                (waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay));
    if (platformName == QStringLiteral("xcb")) {
        // ":0" and ":0.1" are one display, one instance.
        QString display = x11Display;
        const qsizetype colon = display.lastIndexOf(u':');
        const qsizetype dot = display.indexOf(u'.', colon + 1);
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
        return safeFileNamePart(QStringLiteral("x11-") + display);
    }
    return safeFileNamePart(platformName.isEmpty() ? QStringLiteral("none") : platformName);
}

#ifdef Q_OS_UNIX
namespace {

// The socket path must fit sockaddr_un.
constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// A directory that belongs to this user and that nobody else may write into.
bool ownedAndClosed(const QByteArray& path, mode_t forbidden) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & forbidden) == 0;
}

// `base`/`appId`, made 0700 when missing; empty unless both pass the checks.
QString privateDirectoryUnder(const QString& base, const QString& appId, mode_t baseForbidden) {
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return {};
    if (!ownedAndClosed(QFile::encodeName(base), baseForbidden))
        return {};
    const QString dir = QDir(base).filePath(appId);
    const QByteArray encoded = QFile::encodeName(dir);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return ownedAndClosed(encoded, 077) ? dir : QString();
}

bool peerIsThisUser(int fd) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::geteuid();
#endif
}

// The socket address of a path. A path longer than sockaddr_un holds (a deep home or
// runtime directory) is reached on Linux through the directory's descriptor in /proc,
// which the address names while it lives.
class SocketAddress {
public:
    explicit SocketAddress(const QString& path) {
        QByteArray encoded = QFile::encodeName(path);
#ifdef Q_OS_LINUX
        if (std::size_t(encoded.size()) > kMaxSocketPath) {
            const qsizetype slash = encoded.lastIndexOf('/');
            directory_ = ::open(encoded.left(qMax<qsizetype>(slash, 1)).constData(),
                                O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (directory_ < 0)
                return;
            encoded = "/proc/self/fd/" + QByteArray::number(directory_) + encoded.mid(slash);
        }
#endif
        if (std::size_t(encoded.size()) > kMaxSocketPath)
            return;
        address_.sun_family = AF_UNIX;
        std::memcpy(address_.sun_path, encoded.constData(), std::size_t(encoded.size()));
        valid_ = true;
    }
    ~SocketAddress() {
        if (directory_ >= 0)
            ::close(directory_);
    }
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool valid() const { return valid_; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return sizeof address_; }

private:
    sockaddr_un address_{};
    int directory_ = -1;
    bool valid_ = false;
};

// Whether SocketAddress can reach a socket at `path`.
bool reachable(const QString& path) {
#ifdef Q_OS_LINUX
    const QByteArray encoded = QFile::encodeName(path);
    return std::size_t(encoded.size() - encoded.lastIndexOf('/')) + 24 <= kMaxSocketPath;
#else
    return std::size_t(QFile::encodeName(path).size()) <= kMaxSocketPath;
#endif
}

int closeOnExecSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

enum class Answer { Nobody, Answered, Silent };

// Sends the request to the instance listening at `path` and waits up to `ms` for its
// answer. Nobody: nothing listens there (yet); a listener of another user gets nothing.
Answer askInstance(const QString& path, int ms) {
    const SocketAddress address(path);
    if (!address.valid())
        return Answer::Nobody;
    const int fd = closeOnExecSocket();
    if (fd < 0)
        return Answer::Nobody;
    Answer answer = Answer::Silent;
    if (::connect(fd, address.get(), address.size()) != 0) {
        // EAGAIN: a listener whose queue is full, i.e. one that does not accept.
        answer = errno == EAGAIN ? Answer::Silent : Answer::Nobody;
    } else if (!peerIsThisUser(fd)) {
        answer = Answer::Nobody;
    } else if (::send(fd, kActivate.data(), std::size_t(kActivate.size()), MSG_NOSIGNAL) ==
               kActivate.size()) {
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        for (qint64 left = ms; left > 0 && received.size() < kAnswer.size(); left = ms - clock.elapsed()) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, int(left)) <= 0)
                continue;
            char buffer[8];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR)))
                break;
            if (n > 0)
                received.append(buffer, n);
        }
        if (received.startsWith(kAnswer))
            answer = Answer::Answered;
    }
    ::close(fd);
    return answer;
}

}  // namespace

QString instanceServerName(const QString& appId) {
    const QString leaf = displayTag(QGuiApplication::platformName(), qEnvironmentVariable("WAYLAND_DISPLAY"),
                                    qEnvironmentVariable("DISPLAY")) +
                         QStringLiteral(".socket");
    // The runtime directory must be the user's alone (0700, as the XDG base directories
    // define it); a cache directory need only be closed to others' writing (its usual 0755).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    for (const auto& [base, forbidden] : {std::pair{runtime, mode_t(077)}, std::pair{cache, mode_t(022)}}) {
        if (base == cache && !cache.isEmpty())
            QDir().mkpath(cache);  // a new account may have none yet
        const QString dir = privateDirectoryUnder(base, appId, forbidden);
        if (dir.isEmpty())
            continue;
        const QString path = QDir(dir).filePath(leaf);
        if (reachable(path))
            return path;
    }
    return {};
}

// The running instance's side: a lock held for its whole life (so a socket file is only
// ever removed by a start that knows its owner has ended), the listening socket, and the
// connections being served.
class SingleInstance::Server : public QObject {
public:
    Server(SingleInstance& owner, int requestMs) : owner_(owner), requestMs_(requestMs) {}

    ~Server() override {
        for (Peer* peer : peers_)
            ::close(peer->fd);
        if (listener_ >= 0) {
            ::close(listener_);
            // Only our own socket: a later instance may have made a new one.
            struct stat st {};
            if (::lstat(path_.constData(), &st) == 0 && st.st_dev == bound_.st_dev && st.st_ino == bound_.st_ino)
                ::unlink(path_.constData());
        }
        if (spare_ >= 0)
            ::close(spare_);
        if (lock_ >= 0)
            ::close(lock_);
    }

    // True when this process holds the lock of `path`; false when a live instance does.
    bool lock(const QString& path, QString& failure) {
        const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
        lock_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock_ < 0) {
            failure = QStringLiteral("无法打开 %1：%2").arg(QFile::decodeName(lockPath), systemReason(errno));
            return true;  // no lock: nothing to hand over to either
        }
        if (::flock(lock_, LOCK_EX | LOCK_NB) == 0)
            return true;
        ::close(lock_);
        lock_ = -1;
        return false;
    }

    bool holdsLock() const { return lock_ >= 0; }

    bool listen(const QString& path, QString& failure) {
        const SocketAddress address(path);
        if (!address.valid()) {
            failure = QStringLiteral("套接字路径太长：%1").arg(path);
            return false;
        }
        path_ = QFile::encodeName(path);
        // The lock says whoever made a socket file here has ended.
        ::unlink(path_.constData());
        listener_ = closeOnExecSocket();
        if (listener_ < 0 || ::bind(listener_, address.get(), address.size()) != 0 ||
            ::listen(listener_, kMaxPeers) != 0 || ::lstat(path_.constData(), &bound_) != 0) {
            failure = QStringLiteral("无法在 %1 上监听：%2").arg(path, systemReason(errno));
            if (listener_ >= 0)
                ::close(listener_);
            listener_ = -1;
            return false;
        }
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        notifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &Server::acceptAll);
        return true;
    }

private:
    struct Peer {
        int fd = -1;
        QSocketNotifier* readable = nullptr;
        QTimer* deadline = nullptr;
        QByteArray request;
    };

    void acceptAll() {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    shed();
                return;
            }
            if (int(peers_.size()) >= kMaxPeers || !peerIsThisUser(fd)) {
                ::close(fd);
                continue;
            }
            serve(fd);
        }
    }

    // Out of descriptors: the waiting connection is refused through the spare descriptor
    // so the queue drains; the socket keeps its name and listens on.
    void shed() {
        if (spare_ >= 0) {
            ::close(spare_);
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
        if (spare_ < 0) {
            // Not even that descriptor: stop looking until some are free again, rather
            // than wake on the same full queue forever.
            notifier_->setEnabled(false);
            QTimer::singleShot(200, this, [this] {
                spare_ = spare_ >= 0 ? spare_ : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                notifier_->setEnabled(true);
            });
        }
    }

    void serve(int fd) {
        auto* peer = new Peer{fd, new QSocketNotifier(fd, QSocketNotifier::Read, this), new QTimer(this), {}};
        peers_.push_back(peer);
        peer->deadline->setSingleShot(true);
        connect(peer->deadline, &QTimer::timeout, this, [this, peer] { drop(peer); });
        connect(peer->readable, &QSocketNotifier::activated, this, [this, peer] { read(peer); });
        peer->deadline->start(requestMs_);
    }

    void read(Peer* peer) {
        char buffer[kMaxRequestBytes];
        const ssize_t n = ::recv(peer->fd, buffer, std::size_t(kMaxRequestBytes - peer->request.size()), 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0)
            return drop(peer);
        peer->request.append(buffer, n);
        if (peer->request.contains('\n')) {
            if (peer->request == kActivate) {
                ::send(peer->fd, kAnswer.data(), std::size_t(kAnswer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                owner_.requestActivation();
            }
            drop(peer);
        } else if (peer->request.size() >= kMaxRequestBytes) {
            drop(peer);
        }
    }

    void drop(Peer* peer) {
        std::erase(peers_, peer);
        ::close(peer->fd);
        peer->readable->setEnabled(false);
        peer->readable->deleteLater();
        peer->deadline->stop();
        peer->deadline->deleteLater();
        delete peer;
    }

    SingleInstance& owner_;
    int requestMs_;
    int lock_ = -1;
    int listener_ = -1;
    int spare_ = -1;
    QByteArray path_;
    struct stat bound_ {};
    QSocketNotifier* notifier_ = nullptr;
    std::vector<Peer*> peers_;
};

SingleInstance::SingleInstance(QString serverName, QObject* parent, int answerMs, int requestMs)
    : QObject(parent), serverName_(std::move(serverName)), answerMs_(answerMs), requestMs_(requestMs) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim() {
    if (serverName_.isEmpty()) {
        failure_ = QStringLiteral("没有可用于单实例套接字的私有文件夹");
        return Claim::Alone;
    }
    auto server = std::make_unique<Server>(*this, requestMs_);
    if (!server->lock(serverName_, failure_)) {
        // A live instance holds the lock; it may still be starting, so ask until the
        // time is up.
        QElapsedTimer clock;
        clock.start();
        do {
            switch (askInstance(serverName_, int(qMax<qint64>(1, answerMs_ - clock.elapsed())))) {
            case Answer::Answered:
                return Claim::HandedOver;
            case Answer::Silent:
                return Claim::NotAnswering;
            case Answer::Nobody:
                ::usleep(20'000);
            }
        } while (clock.elapsed() < answerMs_);
        return Claim::NotAnswering;
    }
    if (!server->holdsLock() || !server->listen(serverName_, failure_))
        return Claim::Alone;
    server_ = std::move(server);
    return Claim::Running;
}

#else  // a named pipe, open to this user alone

QString instanceServerName(const QString& appId) {
    QString user = qEnvironmentVariable("USERNAME");
    return appId + u'-' + safeFileNamePart(user) + u'-' +
           displayTag(QGuiApplication::platformName(), {}, {});
}

class SingleInstance::Server : public QObject {
public:
    QLocalServer server;
};

SingleInstance::SingleInstance(QString serverName, QObject* parent, int answerMs, int requestMs)
    : QObject(parent), serverName_(std::move(serverName)), answerMs_(answerMs), requestMs_(requestMs) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim() {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (socket.waitForConnected(answerMs_)) {
        socket.write(kActivate.data(), kActivate.size());
        if (socket.waitForReadyRead(answerMs_) && socket.read(kAnswer.size()) == kAnswer)
            return Claim::HandedOver;
        return Claim::NotAnswering;
    }
    auto server = std::make_unique<Server>();
    server->server.setSocketOptions(QLocalServer::UserAccessOption);
    server->server.setMaxPendingConnections(kMaxPeers);
    if (!server->server.listen(serverName_)) {
        failure_ = chineseReason(server->server.errorString());
        return Claim::Alone;
    }
    connect(&server->server, &QLocalServer::newConnection, this, [this, listener = &server->server] {
        while (QLocalSocket* peer = listener->nextPendingConnection()) {
            peer->setReadBufferSize(kMaxRequestBytes);
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QTimer::singleShot(requestMs_, peer, &QLocalSocket::abort);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine() && peer->bytesAvailable() < kMaxRequestBytes)
                    return;
                if (peer->readLine(kMaxRequestBytes + 1) == kActivate) {
                    peer->write(kAnswer.data(), kAnswer.size());
                    peer->flush();
                    requestActivation();
                }
                peer->disconnectFromServer();
            });
        }
    });
    server_ = std::move(server);
    return Claim::Running;
}

#endif

// Many requests at once bring the windows forward once.
void SingleInstance::requestActivation() {
    if (activationPending_)
        return;
    activationPending_ = true;
    QTimer::singleShot(0, this, [this] {
        activationPending_ = false;
        emit activationRequested();
    });
}

void bringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}
