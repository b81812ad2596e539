// The reminder service on a clock of the test's own: what rings at a look, what a restart
// and a missed span ring, where the alarm is set; and the notices' wording.
#include "agenda/Reminders.h"
#include "agenda/RuleText.h"
#include "engine/calendar_days.h"
#include "ui/model/ReminderService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <memory>

using calendar_days::dayNumber;

namespace {

constexpr agenda::Reminder kAtStart{agenda::Reminder::Kind::AtStart, 0, agenda::Reminder::Unit::Minutes};

agenda::Event timedEvent(const char* uid, int64_t day, int32_t minute) {
    agenda::Event event;
    event.uid = uid;
    event.details.title = uid;
    event.details.allDay = false;
    event.details.start = {day, minute};
    event.details.end = {day, minute + 30};
    event.details.reminder = kAtStart;
    return event;
}

int64_t at(int64_t day, int32_t minute) { return agenda::instantOf({day, minute}); }

const int64_t kDay1 = dayNumber(2024, 2, 14);

QStringList titlesOf(const QSignalSpy& spy) {
    QStringList titles;
    for (const QList<QVariant>& call : spy)
        titles << call.at(0).value<ReminderNotice>().title;
    return titles;
}

}  // namespace

Q_DECLARE_METATYPE(ReminderNotice)

class ReminderServiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int64_t now_ = 0;

    std::unique_ptr<ReminderService> service() {
        return std::make_unique<ReminderService>(dir_.filePath(QStringLiteral("fired.txt")), nullptr,
                                                 [this] { return now_; });
    }

private slots:
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        ::tzset();
        qRegisterMetaType<ReminderNotice>();
        QVERIFY(dir_.isValid());
    }
    void init() { QFile::remove(dir_.filePath(QStringLiteral("fired.txt"))); }

    // A first start rings what fell in the last 24 hours once, and sets the alarm to the
    // next; that one rings at its instant; a restart rings nothing again.
    void ringsOnceAcrossRestarts() {
        const std::vector<agenda::Event> events = {
            timedEvent("old", kDay1 - 2, 10 * 60),         // 48 hours ago
            timedEvent("missed", kDay1, 8 * 60),           // 2 hours ago
            timedEvent("next", kDay1, 10 * 60 + 10),
            timedEvent("same-a", kDay1, 11 * 60),          // two at one instant
            timedEvent("same-b", kDay1, 11 * 60),
        };
        now_ = at(kDay1, 10 * 60);
        auto first = service();
        QSignalSpy rung(first.get(), &ReminderService::remind);
        first->setEvents(events);
        QCOMPARE(titlesOf(rung), QStringList{QStringLiteral("missed")});
        QCOMPARE(first->armedFor(), std::optional<int64_t>(at(kDay1, 10 * 60 + 10)));

        now_ = at(kDay1, 10 * 60 + 10);
        first->check();
        QCOMPARE(titlesOf(rung), (QStringList{QStringLiteral("missed"), QStringLiteral("next")}));
        QCOMPARE(first->armedFor(), std::optional<int64_t>(at(kDay1, 11 * 60)));
        now_ = at(kDay1, 11 * 60);
        first->check();
        QCOMPARE(rung.count(), 4);
        first.reset();

        auto second = service();
        QSignalSpy again(second.get(), &ReminderService::remind);
        now_ = at(kDay1, 11 * 60 + 1);
        second->setEvents(events);
        QCOMPARE(again.count(), 0);
        // The clock set a day back: the same reminders come due again and stay silent.
        now_ = at(kDay1 - 1, 11 * 60);
        second->check();
        now_ = at(kDay1, 11 * 60);
        second->check();
        QCOMPARE(again.count(), 0);
    }

    // Closed for hours: the reminder of that span rings at the next start; one due before
    // the last look, of an event that came later, does not.
    void ringsWhatWasMissedWhileClosed() {
        now_ = at(kDay1, 9 * 60);
        service()->setEvents({});
        now_ = at(kDay1, 13 * 60);
        auto next = service();
        QSignalSpy rung(next.get(), &ReminderService::remind);
        next->setEvents({timedEvent("before-the-last-look", kDay1, 8 * 60 + 59),
                         timedEvent("while-closed", kDay1, 12 * 60)});
        QCOMPARE(titlesOf(rung), QStringList{QStringLiteral("while-closed")});
        QCOMPARE(rung.at(0).at(0).value<ReminderNotice>().body, QStringLiteral("今天 12:00"));
    }

    // A zone two and a half hours behind brings 10:10 local round again: the reminder of
    // that local time has rung and does not ring again.
    void aZoneChangeRingsNothingTwice() {
        now_ = at(kDay1, 10 * 60 + 10);
        auto s = service();
        QSignalSpy rung(s.get(), &ReminderService::remind);
        s->setEvents({timedEvent("ten-past-ten", kDay1, 10 * 60 + 10), timedEvent("noon", kDay1, 12 * 60)});
        QCOMPARE(titlesOf(rung), QStringList{QStringLiteral("ten-past-ten")});
        qputenv("TZ", "Asia/Kolkata");
        ::tzset();
        now_ = at(kDay1, 10 * 60 + 11);
        s->check();
        QCOMPARE(s->armedFor(), std::optional<int64_t>(at(kDay1, 12 * 60)));
        qputenv("TZ", "Asia/Shanghai");
        ::tzset();
        QCOMPARE(titlesOf(rung), QStringList{QStringLiteral("ten-past-ten")});
    }

    // A record that is there but cannot be read (a folder in its place) is reported, and
    // no start catches up the span before it: those reminders may have rung already, and
    // would ring at every start. What falls due while running still rings, once.
    void anUnreadableRecordRingsNothingAtEveryStart() {
        const QString record = dir_.filePath(QStringLiteral("record-is-a-folder"));
        QVERIFY(QDir().mkpath(record));
        const std::vector<agenda::Event> events = {timedEvent("missed", kDay1, 8 * 60),
                                                   timedEvent("later", kDay1, 10 * 60 + 10)};
        for (int start = 0; start < 2; ++start) {
            now_ = at(kDay1, 10 * 60);
            ReminderService s(record, nullptr, [this] { return now_; });
            QSignalSpy rung(&s, &ReminderService::remind);
            s.setEvents(events);
            QCOMPARE(rung.count(), 0);
            now_ = at(kDay1, 10 * 60 + 10);
            s.check();
            s.check();
            QCOMPARE(titlesOf(rung), QStringList{QStringLiteral("later")});
        }
        FiredReminders read(record);
        QString error;
        QVERIFY(!read.load(&error));
        QVERIFY(read.unknownPast());
        QVERIFY(!error.isEmpty());
    }

    // The record is the user's alone: 0600 in a 0700 folder, also when the folder was
    // open to others before.
    void theRecordIsPrivate() {
        const QString folder = dir_.filePath(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
        FiredReminders record(folder + QStringLiteral("/fired.txt"));
        record.setCheckedUntil(1);
        QVERIFY(record.save(nullptr));
        const auto open = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(folder).permissions() & open, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(record.file()).permissions() & open, QFileDevice::Permissions());
    }

    // A change of the events sets the alarm again; none near sets it a while on.
    void changesReArm() {
        now_ = at(kDay1, 10 * 60);
        auto s = service();
        s->setEvents({timedEvent("later", kDay1 + 3, 10 * 60)});
        QCOMPARE(s->armedFor(), std::optional<int64_t>(at(kDay1 + 3, 10 * 60)));
        s->setEvents({timedEvent("later", kDay1 + 3, 10 * 60), timedEvent("sooner", kDay1, 18 * 60)});
        QCOMPARE(s->armedFor(), std::optional<int64_t>(at(kDay1, 18 * 60)));
        s->setEvents({});
        QCOMPARE(s->armedFor(), std::optional<int64_t>(now_ + 400 * 86400));
    }

    // The record keeps any UID on its line, passes over lines it cannot read and forgets
    // what fell due before a given instant.
    void recordRoundTrip() {
        const QString file = dir_.filePath(QStringLiteral("fired.txt"));
        FiredReminders record(file);
        const FiredReminders::Key odd{"a b%20\n生日@example.com", {kDay1, 600}, "15m"};
        const FiredReminders::Key old{"old", {kDay1 - 9, 600}, "at"};
        record.add(odd, 1000);
        record.add(old, 10);
        record.setCheckedUntil(2000);
        QVERIFY(record.save(nullptr));
        QFile appended(file);
        QVERIFY(appended.open(QIODevice::Append));
        appended.write("fired x y z\ngarbage\n");
        appended.close();

        FiredReminders read(file);
        read.load();
        QCOMPARE(read.size(), std::size_t(2));
        QVERIFY(read.contains(odd) && read.contains(old));
        QCOMPARE(read.checkedUntil(), std::optional<int64_t>(2000));
        read.forgetBefore(500);
        QVERIFY(read.contains(odd) && !read.contains(old));
    }

    void bodies_data() {
        QTest::addColumn<int>("startOffset");  // days from today
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("body");
        QTest::newRow("today") << 0 << false << QString() << QStringLiteral("今天 14:30");
        QTest::newRow("tomorrow all day") << 1 << true << QString() << QStringLiteral("明天 全天");
        QTest::newRow("missed yesterday") << -1 << false << QString() << QStringLiteral("昨天 14:30");
        QTest::newRow("later this year") << 40 << false << QString() << QStringLiteral("3月25日 14:30");
        QTest::newRow("next year") << 400 << true << QString() << QStringLiteral("2025年3月20日 全天");
        // 2024-09-18 is 八月十六; 2024-09-17 (today + 216) is 中秋.
        QTest::newRow("lunar tomorrow") << 1 << true << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY")
                                        << QStringLiteral("明天（农历正月初六）全天");
        QTest::newRow("lunar timed") << 216 << false << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY")
                                     << QStringLiteral("9月17日（农历八月十五）14:30");
    }
    void bodies() {
        QFETCH(int, startOffset);
        QFETCH(bool, allDay);
        QFETCH(QString, rule);
        QFETCH(QString, body);
        agenda::Event event = timedEvent("e", kDay1 + startOffset, allDay ? 0 : 14 * 60 + 30);
        event.details.allDay = allDay;
        if (!rule.isEmpty()) {
            std::string problem;
            std::optional<agenda::Recurrence> r = agenda::readRule(rule.toStdString(), event.details, &problem);
            QVERIFY2(r, problem.c_str());
            event.recurrence = *r;
        }
        agenda::DueReminder reminder{0, &event, &event.details, event.details.start, event.details.start, {}};
        QCOMPARE(reminderBody(reminder, kDay1), body);
    }
};

QTEST_GUILESS_MAIN(ReminderServiceTest)
#include "reminder_service_test.moc"
