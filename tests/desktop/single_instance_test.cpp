// The one-instance rule: a later start hands over to the running instance, a socket left
// by a killed instance never blocks a start, the name is the user's own, and the running
// instance's window comes back from minimized.
#include "ui/SingleInstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void laterStartHandsOver();
    void staleSocketDoesNotBlock();
    void nameLivesInTheUsersRuntimeDirectory();
    void bringToFrontRestores_data();
    void bringToFrontRestores();

private:
    QTemporaryDir dir_;
    QString name(const char* leaf) const { return dir_.filePath(QLatin1StringView(leaf)); }
};

void SingleInstanceTest::laterStartHandsOver() {
    auto first = std::make_unique<SingleInstance>(name("handover"));
    QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
    QVERIFY(first->claim());

    SingleInstance second(name("handover"));
    QVERIFY(!second.claim());
    QVERIFY(asked.wait(2000));
    QCOMPARE(asked.count(), 1);

    // Once the first has ended normally, the name is free for the next start.
    first.reset();
    SingleInstance third(name("handover"));
    QVERIFY(third.claim());
}

void SingleInstanceTest::staleSocketDoesNotBlock() {
#ifdef Q_OS_UNIX
    // What a killed instance leaves: a bound socket file that nobody listens on.
    const QByteArray path = QFile::encodeName(name("stale"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(QFile::exists(name("stale")));

    SingleInstance fresh(name("stale"));
    QSignalSpy asked(&fresh, &SingleInstance::activationRequested);
    QVERIFY(fresh.claim());
    // It really listens: the start after it hands over.
    SingleInstance later(name("stale"));
    QVERIFY(!later.claim());
    QVERIFY(asked.wait(2000));
#else
    QSKIP("named pipes vanish with their process");
#endif
}

void SingleInstanceTest::nameLivesInTheUsersRuntimeDirectory() {
#ifdef Q_OS_UNIX
    QTemporaryDir runtime;  // mode 0700, as Qt requires of a runtime directory
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString server = instanceServerName(QStringLiteral("org.example.App"));
    qputenv("XDG_RUNTIME_DIR", saved);
    QCOMPARE(server, runtime.filePath(QStringLiteral("org.example.App.instance")));
#else
    QVERIFY(instanceServerName(QStringLiteral("org.example.App")).startsWith(QStringLiteral("org.example.App-")));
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
