// The one-instance rule: a later start hands over to the running instance, a socket left
// by a killed instance never blocks a start, an instance that does not answer is told
// apart, the name is the user's own and the display's, places another user could own are
// never used, and the running instance's window comes back from minimized.
#include "ui/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <atomic>
#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using Claim = SingleInstance::Claim;

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void laterStartHandsOver();
    void staleSocketDoesNotBlock();
    void deepDirectoriesWork();
    void silentInstanceIsToldApart_data();
    void silentInstanceIsToldApart();
    void requestsAreBounded_data();
    void requestsAreBounded();
    void displayTags_data();
    void displayTags();
    void longDisplayNamesStayApart();
    void nameLivesInAPrivateDirectory_data();
    void nameLivesInAPrivateDirectory();
    void squattedPlacesAreNotUsed_data();
    void squattedPlacesAreNotUsed();
    void bringToFrontRestores_data();
    void bringToFrontRestores();

private:
    QTemporaryDir dir_;
    QString name(const char* leaf) const { return dir_.filePath(QLatin1StringView(leaf)); }
};

#ifdef Q_OS_UNIX
namespace {
// A bound Unix socket at `path`, listening when `backlog` >= 0; -1 on failure.
int boundSocket(const QString& path, int backlog) {
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(encoded.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (backlog >= 0 && ::listen(fd, backlog) != 0)) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

int connectedSocket(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Holds the lock a live instance holds, as another process would.
int heldLock(const QString& serverName) {
    const int fd = ::open(QFile::encodeName(serverName + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace
#endif

namespace {
// A later start, as another process makes it: its claim blocks while it waits for the
// answer, so it runs on a thread of its own while this thread's event loop lets the
// running instance answer.
Claim claimMeanwhile(const QString& serverName, int answerMs = 1000, qint64* elapsedMs = nullptr) {
    std::atomic<bool> done = false;
    Claim result = Claim::Alone;
    QElapsedTimer clock;
    clock.start();
    std::thread start([&] {
        result = SingleInstance(serverName, nullptr, answerMs).claim();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    start.join();
    if (elapsedMs)
        *elapsedMs = clock.elapsed();
    return result;
}
}  // namespace

void SingleInstanceTest::laterStartHandsOver() {
    auto first = std::make_unique<SingleInstance>(name("handover"));
    QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
    QCOMPARE(first->claim(), Claim::Running);

    QCOMPARE(claimMeanwhile(name("handover")), Claim::HandedOver);
    QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 2000);

    // Once the first has ended normally, the name is free for the next start.
    first.reset();
    QVERIFY(!QFile::exists(name("handover")));
    SingleInstance third(name("handover"));
    QCOMPARE(third.claim(), Claim::Running);
}

void SingleInstanceTest::staleSocketDoesNotBlock() {
#ifdef Q_OS_UNIX
    // What a killed instance leaves: a bound socket file that nobody listens on (and its
    // lock file, whose lock ended with it).
    const int fd = boundSocket(name("stale"), -1);
    QVERIFY(fd >= 0);
    ::close(fd);
    QVERIFY(QFile::exists(name("stale")));

    SingleInstance fresh(name("stale"));
    QSignalSpy asked(&fresh, &SingleInstance::activationRequested);
    QCOMPARE(fresh.claim(), Claim::Running);
    // It really listens: the start after it hands over.
    QCOMPARE(claimMeanwhile(name("stale")), Claim::HandedOver);
    QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 2000);
#else
    QSKIP("named pipes vanish with their process");
#endif
}

// A runtime directory deeper than a socket address holds still gets its own instance.
void SingleInstanceTest::deepDirectoriesWork() {
#ifdef Q_OS_LINUX
    const QString runtime = dir_.filePath(QString(60, u'r') + u'/' + QString(60, u'u'));
    QVERIFY(QDir().mkpath(runtime));
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString server = instanceServerName(QStringLiteral("org.example.App"));
    qputenv("XDG_RUNTIME_DIR", saved);
    QVERIFY2(server.startsWith(runtime + u'/') && server.size() > 108, qPrintable(server));

    auto first = std::make_unique<SingleInstance>(server);
    QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
    QCOMPARE(first->claim(), Claim::Running);
    QFileInfo socket(server);
    QVERIFY(socket.exists() && !socket.isFile() && !socket.isDir());
    QCOMPARE(claimMeanwhile(server), Claim::HandedOver);
    QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 2000);
    first.reset();
    QVERIFY(!QFile::exists(server));
#else
    QSKIP("long socket paths are reached through /proc on Linux");
#endif
}

void SingleInstanceTest::silentInstanceIsToldApart_data() {
    QTest::addColumn<int>("backlog");  // of the instance's socket; -2: no socket at all
    QTest::newRow("stopped: connections queue, nothing answers") << 4;
    QTest::newRow("stopped with its queue full") << 0;
    QTest::newRow("alive but not listening yet, nor ever") << -2;
}

void SingleInstanceTest::silentInstanceIsToldApart() {
#ifdef Q_OS_UNIX
    QFETCH(int, backlog);
    const QString server = name("silent");
    // An instance that holds the lock, as a live one does, but never accepts.
    const int lock = heldLock(server);
    QVERIFY(lock >= 0);
    const int listener = backlog >= -1 ? boundSocket(server, backlog) : -1;
    QVERIFY(backlog < -1 || listener >= 0);
    std::vector<int> queued;
    for (int i = 0; backlog == 0 && i < 4; ++i) {  // fill the queue (the kernel takes one)
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, QFile::encodeName(server).constData());
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        queued.push_back(fd);
    }

    qint64 elapsed = 0;
    QCOMPARE(claimMeanwhile(server, 1000, &elapsed), Claim::NotAnswering);
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    // The live instance's name stays.
    QCOMPARE(QFile::exists(server), listener >= 0);

    for (int fd : queued)
        ::close(fd);
    if (listener >= 0)
        ::close(listener);
    ::close(lock);
    QFile::remove(server);
#else
    QSKIP("the lock and the queue are Unix's");
#endif
}

void SingleInstanceTest::requestsAreBounded_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("closesAtOnce");  // false: closed when the time is up
    QTest::newRow("garbage without a line end") << QByteArray(4 << 20, 'x') << true;
    QTest::newRow("a long line") << QByteArray(64, 'y').append('\n') << true;
    QTest::newRow("an unknown request") << QByteArray("raise\n") << true;
    QTest::newRow("many requests in one") << QByteArray("activate\n").repeated(10000) << true;
    QTest::newRow("half a request, then silence") << QByteArray("activ") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void SingleInstanceTest::requestsAreBounded() {
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, request);
    QFETCH(bool, closesAtOnce);
    const QString server = name("bounded");
    SingleInstance first(server, nullptr, 1000, 300);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.claim(), Claim::Running);

    const int fd = connectedSocket(server);
    QVERIFY(fd >= 0);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    // Writes what the kernel takes while the instance runs; the instance must close the
    // connection, which shows here as an error or the end of the stream.
    QElapsedTimer clock;
    clock.start();
    qsizetype written = 0;
    bool closed = false;
    while (!closed && clock.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (written < request.size()) {
            const ssize_t n = ::send(fd, request.constData() + written, size_t(request.size() - written), MSG_NOSIGNAL);
            if (n > 0)
                written += n;
            else if (errno != EAGAIN)
                closed = true;
        }
        char buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        closed = closed || n == 0 || (n < 0 && errno != EAGAIN);
    }
    const qint64 elapsed = clock.elapsed();
    ::close(fd);
    QVERIFY2(closed, "the instance kept the connection open");
    // The kernel's buffers take far less than 4 MiB: the rest was never read.
    QVERIFY2(written < request.size() || request.size() < (1 << 20), qPrintable(QString::number(written)));
    if (closesAtOnce)
        QVERIFY2(elapsed < 250, qPrintable(QString::number(elapsed)));
    else
        QVERIFY2(elapsed >= 250 && elapsed < 1500, qPrintable(QString::number(elapsed)));
    // Only a request that is exactly one "activate" line counts.
    QTest::qWait(20);
    QCOMPARE(asked.count(), 0);

    // And the instance still answers.
    QCOMPARE(claimMeanwhile(server), Claim::HandedOver);
    QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 2000);
#else
    QSKIP("the Unix server's bounds");
#endif
}

void SingleInstanceTest::displayTags_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("tag");
    QTest::newRow("X11") << "xcb" << "" << ":0" << "x11-_0";
    QTest::newRow("X11, a screen of it") << "xcb" << "" << ":0.1" << "x11-_0";
    QTest::newRow("X11 over the network") << "xcb" << "" << "localhost:10.0" << "x11-localhost_10";
    QTest::newRow("X11 beside Wayland") << "xcb" << "wayland-0" << ":1" << "x11-_1";
    QTest::newRow("Wayland") << "wayland" << "wayland-1" << ":0" << "wayland-wayland-1";
    QTest::newRow("Wayland by path") << "wayland" << "/run/user/1000/wayland-0" << ""
                                     << "wayland-_run_user_1000_wayland-0";
    QTest::newRow("Wayland, the default socket") << "wayland" << "" << "" << "wayland-wayland-0";
    QTest::newRow("no display") << "offscreen" << "" << ":5" << "offscreen";
    QTest::newRow("a path in the name") << "xcb" << "" << "../../x:0" << "x11-.._.._x_0";
}

void SingleInstanceTest::displayTags() {
    QFETCH(QString, platform);
    QFETCH(QString, wayland);
    QFETCH(QString, x11);
    QFETCH(QString, tag);
    QCOMPARE(displayTag(platform, wayland, x11), tag);
}

void SingleInstanceTest::longDisplayNamesStayApart() {
    for (const char* platform : {"xcb", "wayland"}) {
        const QString a = displayTag(QLatin1StringView(platform), QString(200, u'a'), u':' + QString(200, u'a'));
        const QString b = displayTag(QLatin1StringView(platform), QString(200, u'b'), u':' + QString(200, u'b'));
        QVERIFY(a.size() <= 64 && b.size() <= 64);
        QVERIFY(a != b);
    }
}

// Where the name goes for each state of the runtime directory; a runtime directory or a
// directory in it that is not private makes the program use its cache directory instead.
void SingleInstanceTest::nameLivesInAPrivateDirectory_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("place");  // runtime, cache or none
    QTest::newRow("a private runtime directory") << "runtime 0700" << "runtime";
    QTest::newRow("its directory already made") << "runtime 0700; app 0700" << "runtime";
    QTest::newRow("no runtime directory") << "" << "cache";
    QTest::newRow("a runtime directory open to others") << "runtime 0755" << "cache";
    QTest::newRow("a shared runtime directory") << "runtime 1777" << "cache";
    QTest::newRow("the directory open to others") << "runtime 0700; app 0755" << "cache";
    QTest::newRow("the directory a symbolic link") << "runtime 0700; app link" << "cache";
    QTest::newRow("the directory a file") << "runtime 0700; app file" << "cache";
    QTest::newRow("a relative runtime directory") << "relative" << "cache";
    QTest::newRow("cache open to others' writing") << "runtime 0755; cache 0777" << "none";
}

void SingleInstanceTest::nameLivesInAPrivateDirectory() {
#ifdef Q_OS_UNIX
    QFETCH(QString, setup);
    QFETCH(QString, place);
    const QString appId = QStringLiteral("org.example.App");
    QTemporaryDir root;
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    const QString cache = root.filePath(QStringLiteral("cache"));
    const QString app = QDir(runtime).filePath(appId);
    QDir().mkpath(cache);
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(cache).constData(), 0755);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    for (const QString& step : setup.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QStringList words = step.split(u' ');
        const QString& what = words.first();
        const QString path = what == u"runtime" ? runtime : what == u"cache" ? cache : app;
        const QString how = words.value(1);
        if (how == u"link")
            QVERIFY(QFile::link(root.path(), path));
        else if (how == u"file")
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        else if (!how.isEmpty()) {
            QDir().mkpath(path);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(how.toUInt(nullptr, 8))), 0);
        }
    }
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    if (setup.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", setup == u"relative" ? QByteArray("runtime") : QFile::encodeName(runtime));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString server = instanceServerName(appId);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("XDG_CACHE_HOME", savedCache);

    const QString leaf = displayTag(QGuiApplication::platformName(), {}, {}) + QStringLiteral(".socket");
    if (place == u"none") {
        QVERIFY2(server.isEmpty(), qPrintable(server));
        return;
    }
    const QString dir = QDir(place == u"runtime" ? runtime : cache).filePath(appId);
    QCOMPARE(server, QDir(dir).filePath(leaf));
    QFileInfo made(dir);
    QVERIFY(made.isDir() && !made.isSymLink());
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(dir).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
#else
    QSKIP("the pipe name is the user's");
#endif
}

// Another user's places (root makes them, as another user could; the program runs as a
// test user of its own): the start runs by itself, and the other user's listener, where
// the start could have looked, hears nothing.
void SingleInstanceTest::squattedPlacesAreNotUsed_data() {
    QTest::addColumn<QString>("squat");
    QTest::addColumn<Claim>("claim");
    QTest::newRow("the runtime directory is the other user's") << "runtime" << Claim::Running;
    QTest::newRow("the program's directory in the runtime directory is the other user's")
        << "app" << Claim::Running;
    // Qt's own fallback for a missing runtime directory, made first by the other user, and
    // the fixed name in the shared temporary directory an older start used.
    QTest::newRow("no runtime directory, Qt's fallback and the fixed name the other user's")
        << "qt-fallback" << Claim::Running;
    // No private place at all: the start runs without the one-instance rule.
    QTest::newRow("the cache is the other user's, no runtime directory") << "cache" << Claim::Alone;
}

void SingleInstanceTest::squattedPlacesAreNotUsed() {
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        QSKIP("needs root, to make a second local user and another user's directories");
    QFETCH(QString, squat);
    QFETCH(Claim, claim);
    const char* victimName = "calendar-test";
    // Made before this test by ctest's single_instance_test_user (tests/desktop/test_user.sh).
    const passwd* victim = ::getpwnam(victimName);
    QVERIFY2(victim, "no local user calendar-test: ctest's single_instance_test_user makes it");
    const passwd* other = ::getpwnam("nobody");
    QVERIFY(other);
    const uid_t victimUid = victim->pw_uid, victimGid = victim->pw_gid;

    const QString appId = QStringLiteral("org.example.App");
    QTemporaryDir root;
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    const QString home = root.filePath(QStringLiteral("home"));
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    const QString tmp = root.filePath(QStringLiteral("tmp"));  // a shared one, as /tmp is
    QDir().mkpath(home + QStringLiteral("/.cache"));
    QDir().mkpath(runtime);
    auto own = [](const QString& path, uid_t uid, gid_t gid, mode_t mode) {
        const QByteArray p = QFile::encodeName(path);
        return ::chown(p.constData(), uid, gid) == 0 && ::chmod(p.constData(), mode) == 0;
    };
    QVERIFY(own(home, victimUid, victimGid, 0700));
    QVERIFY(own(home + QStringLiteral("/.cache"), victimUid, victimGid, 0700));
    QVERIFY(own(runtime, victimUid, victimGid, 0700));
    // The other user's listener sits where the start might look.
    QString trap;
    if (squat == u"runtime") {
        QVERIFY(own(runtime, other->pw_uid, other->pw_gid, 0777));
        trap = QDir(runtime).filePath(appId);
    } else if (squat == u"app") {
        QVERIFY(own(runtime, victimUid, victimGid, 0777));
        trap = QDir(runtime).filePath(appId);
    } else if (squat == u"cache") {
        QVERIFY(own(home + QStringLiteral("/.cache"), other->pw_uid, other->pw_gid, 0777));
        trap = home + QStringLiteral("/.cache/") + appId;
    } else {
        QVERIFY(QDir().mkpath(tmp));
        QVERIFY(own(tmp, 0, 0, 01777));
        trap = QDir(tmp).filePath(QStringLiteral("runtime-calendar-test"));
    }
    int fixedName = -1;
    if (squat == u"qt-fallback") {
        const QString fixed = QDir(tmp).filePath(appId + QStringLiteral("-calendar-test"));
        fixedName = boundSocket(fixed, 16);
        QVERIFY(fixedName >= 0);
        QVERIFY(own(fixed, other->pw_uid, other->pw_gid, 0777));
    }
    QDir().mkpath(trap);
    QVERIFY(own(trap, other->pw_uid, other->pw_gid, 0777));
    const QString trapSocket = QDir(trap).filePath(displayTag(QGuiApplication::platformName(), {}, {}) +
                                                   QStringLiteral(".socket"));
    const int listener = boundSocket(trapSocket, 16);
    QVERIFY(listener >= 0);
    QVERIFY(own(trapSocket, other->pw_uid, other->pw_gid, 0777));
    // ... and holds a lock where the start's lock would be.
    const int trapLock = heldLock(trapSocket);
    QVERIFY(trapLock >= 0);
    QVERIFY(own(trapSocket + QStringLiteral(".lock"), other->pw_uid, other->pw_gid, 0666));

    // The start, as the test user: a child process, which reports its claim and name.
    int report[2];
    QCOMPARE(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        if (::setgid(victimGid) != 0 || ::setuid(victimUid) != 0)
            ::_exit(2);
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_CACHE_HOME");
        qputenv("TMPDIR", QFile::encodeName(tmp));
        qputenv("USER", "calendar-test");
        if (squat == u"cache" || squat == u"qt-fallback")
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString server = instanceServerName(appId);
        SingleInstance start(server, nullptr, 300);
        const QByteArray line = QByteArray::number(int(start.claim())) + ' ' + QFile::encodeName(server);
        (void)!::write(report[1], line.constData(), size_t(line.size()));
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray line;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        line.append(buffer, n);
    ::close(report[0]);
    int status = -1;
    ::waitpid(child, &status, 0);
    QCOMPARE(status, 0);

    const qsizetype space = line.indexOf(' ');
    QCOMPARE(Claim(line.left(space).toInt()), claim);
    const QString server = QFile::decodeName(line.mid(space + 1));
    QVERIFY2(!server.startsWith(trap), qPrintable(server));
    if (claim == Claim::Running)
        QVERIFY2(server.startsWith(home + u'/') || server.startsWith(runtime + u'/'), qPrintable(server));
    // The trap heard no connection at all.
    pollfd heard[2]{{listener, POLLIN, 0}, {fixedName, POLLIN, 0}};
    QCOMPARE(::poll(heard, fixedName >= 0 ? 2 : 1, 100), 0);
    ::close(listener);
    if (fixedName >= 0)
        ::close(fixedName);
    ::close(trapLock);
#else
    QSKIP("another user's places are a Unix matter here");
#endif
}

void SingleInstanceTest::bringToFrontRestores_data() {
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximized") << true;
}

void SingleInstanceTest::bringToFrontRestores() {
    QFETCH(bool, maximized);
    QWidget window;
    window.setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
    window.show();
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    QVERIFY(window.isMinimized());

    bringToFront(window);
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    QCOMPARE(window.isMaximized(), maximized);
}

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
