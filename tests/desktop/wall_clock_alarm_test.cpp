// The wall-clock alarm: it rings at the moment asked, once, the last request replacing
// earlier ones; at once when the wall clock is set, long before its moment; and when the
// zone's files change, but not for anything else written beside them.
#include "ui/model/WallClockAlarm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <sys/timex.h>
#include <unistd.h>
#endif

namespace {
// How the files of a folder standing in for /etc are changed, as the tools that change
// them do.
enum class Change {
    OtherWrittenInPlace,     // an editor, resolv.conf's DHCP client
    OtherReplaced,           // useradd's passwd, apt: a temporary file renamed over
    OtherMadeAndRemoved,     // a lock file
    ZoneLinkReplaced,        // timedatectl: a new link renamed over localtime
    ZoneLinkMadeAgain,       // ln -sf: localtime removed, then linked again
    ZoneCopyWrittenInPlace,  // a copy of the zone's file written over localtime
    ZoneNameWritten,         // dpkg-reconfigure tzdata's /etc/timezone
    ZoneLinkRemoved,
};

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool link(const QString& target, const QString& path) {
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

bool renameOver(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool apply(Change change, const QDir& etc) {
    switch (change) {
    case Change::OtherWrittenInPlace:
        return writeFile(etc.filePath(QStringLiteral("resolv.conf")), "nameserver 127.0.0.53\n");
    case Change::OtherReplaced:
        return writeFile(etc.filePath(QStringLiteral("passwd+")), "root:x:0:0::/root:/bin/sh\n") &&
               renameOver(etc.filePath(QStringLiteral("passwd+")), etc.filePath(QStringLiteral("passwd")));
    case Change::OtherMadeAndRemoved:
        return writeFile(etc.filePath(QStringLiteral("passwd.lock")), "") &&
               QFile::remove(etc.filePath(QStringLiteral("passwd.lock")));
    case Change::ZoneLinkReplaced:
        return link(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), etc.filePath(QStringLiteral(".localtime.new"))) &&
               renameOver(etc.filePath(QStringLiteral(".localtime.new")), etc.filePath(QStringLiteral("localtime")));
    case Change::ZoneLinkMadeAgain:
        return QFile::remove(etc.filePath(QStringLiteral("localtime"))) &&
               link(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), etc.filePath(QStringLiteral("localtime")));
    case Change::ZoneCopyWrittenInPlace:
        return QFile::remove(etc.filePath(QStringLiteral("localtime"))) &&
               writeFile(etc.filePath(QStringLiteral("localtime")), "TZif2") &&
               writeFile(etc.filePath(QStringLiteral("localtime")), "TZif3");
    case Change::ZoneNameWritten:
        return writeFile(etc.filePath(QStringLiteral("timezone")), "Asia/Tokyo\n");
    case Change::ZoneLinkRemoved:
        return QFile::remove(etc.filePath(QStringLiteral("localtime")));
    }
    return false;
}
}  // namespace

Q_DECLARE_METATYPE(Change)

class WallClockAlarmTest : public QObject {
    Q_OBJECT
private slots:
    void ringsAtItsMoment_data();
    void ringsAtItsMoment();
    void ringsWhenTheClockIsSet();
    void ringsWhenTheZoneChangesOnly_data();
    void ringsWhenTheZoneChangesOnly();
};

void WallClockAlarmTest::ringsAtItsMoment_data() {
    QTest::addColumn<QList<int>>("requests");  // ms from now, in the order asked
    QTest::addColumn<int>("ringsAfter");        // ms, the last request's moment or 0
    QTest::newRow("in a moment") << QList<int>{300} << 300;
    QTest::newRow("a moment passed") << QList<int>{-5000} << 0;
    QTest::newRow("moved later") << QList<int>{150, 600} << 600;
    QTest::newRow("moved earlier") << QList<int>{5000, 250} << 250;
}

void WallClockAlarmTest::ringsAtItsMoment() {
    QFETCH(QList<int>, requests);
    QFETCH(int, ringsAfter);
    WallClockAlarm alarm;
    QSignalSpy rang(&alarm, &WallClockAlarm::rang);
    QElapsedTimer clock;
    clock.start();
    const QDateTime now = QDateTime::currentDateTime();
    for (int ms : requests)
        alarm.ringAt(now.addMSecs(ms));
    // Not before its moment (an earlier request would ring then); late only by what a busy
    // machine takes to run the event loop.
    QVERIFY(rang.wait(ringsAfter + 20000));
    const qint64 after = clock.elapsed();
    QVERIFY2(after >= ringsAfter - 20, qPrintable(QString::number(after)));
    // Once: nothing more for a while.
    QVERIFY(!rang.wait(700));
    QCOMPARE(rang.count(), 1);
}

void WallClockAlarmTest::ringsWhenTheClockIsSet() {
#ifdef Q_OS_LINUX
    if (::geteuid() != 0)
        QSKIP("setting the clock needs root");
    WallClockAlarm alarm;
    QSignalSpy rang(&alarm, &WallClockAlarm::rang);
    alarm.ringAt(QDateTime::currentDateTime().addSecs(3600));
    // The kernel's notice of a set clock, the clock moved on by one nanosecond (an offset
    // of zero is no change and no notice).
    timex change{};
    change.modes = ADJ_SETOFFSET | ADJ_NANO;
    change.time.tv_usec = 1;  // nanoseconds, with ADJ_NANO
    if (::clock_adjtime(CLOCK_REALTIME, &change) < 0)
        QSKIP("the clock cannot be set here (no CAP_SYS_TIME)");
    QVERIFY(rang.wait(20000));
    // Armed again, it waits for its moment.
    alarm.ringAt(QDateTime::currentDateTime().addSecs(3600));
    QVERIFY(!rang.wait(500));
    QCOMPARE(rang.count(), 1);
#else
    QSKIP("the clock is set through the kernel's interface on Linux only here");
#endif
}

void WallClockAlarmTest::ringsWhenTheZoneChangesOnly_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("rings");
    QTest::newRow("another file written in place") << Change::OtherWrittenInPlace << false;
    QTest::newRow("another file replaced by a rename") << Change::OtherReplaced << false;
    QTest::newRow("a lock file made and removed") << Change::OtherMadeAndRemoved << false;
    QTest::newRow("localtime replaced by a rename") << Change::ZoneLinkReplaced << true;
    QTest::newRow("localtime removed and linked again") << Change::ZoneLinkMadeAgain << true;
    QTest::newRow("localtime a copy written in place") << Change::ZoneCopyWrittenInPlace << true;
    QTest::newRow("timezone written") << Change::ZoneNameWritten << true;
    QTest::newRow("localtime removed") << Change::ZoneLinkRemoved << true;
}

void WallClockAlarmTest::ringsWhenTheZoneChangesOnly() {
#ifdef Q_OS_LINUX
    QFETCH(Change, change);
    QFETCH(bool, rings);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir etc(folder.path());
    QVERIFY(link(QStringLiteral("/usr/share/zoneinfo/Asia/Shanghai"), etc.filePath(QStringLiteral("localtime"))));
    QVERIFY(writeFile(etc.filePath(QStringLiteral("timezone")), "Asia/Shanghai\n"));
    QVERIFY(writeFile(etc.filePath(QStringLiteral("passwd")), "root:x:0:0::/root:/bin/bash\n"));

    WallClockAlarm alarm(etc.path(), nullptr);
    QSignalSpy rang(&alarm, &WallClockAlarm::rang);
    alarm.ringAt(QDateTime::currentDateTime().addSecs(3600));
    QVERIFY(apply(change, etc));
    if (rings) {
        QVERIFY(rang.wait(20000));
        QVERIFY(!rang.wait(300));  // a change of several steps rings once
        QCOMPARE(rang.count(), 1);
    } else {
        QVERIFY(!rang.wait(700));
        // The watch is alive all the same: the zone replaced now rings.
        QVERIFY(apply(Change::ZoneLinkReplaced, etc));
        QVERIFY(rang.wait(20000));
        QCOMPARE(rang.count(), 1);
    }
#else
    QSKIP("the zone's files are watched on Linux only");
#endif
}

QTEST_MAIN(WallClockAlarmTest)
#include "wall_clock_alarm_test.moc"
