// The wall-clock alarm: it rings at the moment asked, once, the last request replacing
// earlier ones; and at once when the wall clock is set, long before its moment.
#include "ui/model/WallClockAlarm.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/timex.h>
#include <unistd.h>
#endif

class WallClockAlarmTest : public QObject {
    Q_OBJECT
private slots:
    void ringsAtItsMoment_data();
    void ringsAtItsMoment();
    void ringsWhenTheClockIsSet();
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
    QVERIFY(rang.wait(ringsAfter + 2000));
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
    QVERIFY(rang.wait(1000));
    // Armed again, it waits for its moment.
    alarm.ringAt(QDateTime::currentDateTime().addSecs(3600));
    QVERIFY(!rang.wait(500));
    QCOMPARE(rang.count(), 1);
#else
    QSKIP("the clock is set through the kernel's interface on Linux only here");
#endif
}

QTEST_MAIN(WallClockAlarmTest)
#include "wall_clock_alarm_test.moc"
