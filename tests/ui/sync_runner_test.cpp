// The sync runner against the test double of the sync executable: when it runs, one run
// at a time, what it hands over (passwords on stdin only), what it makes of the replies;
// and the plain pieces it is made of (the command's replies, the texts).
#include "fake_sync.h"

#include "ui/model/SyncCommand.h"
#include "ui/model/SyncJob.h"
#include "ui/model/SyncRunner.h"
#include "ui/model/SyncTexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <optional>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace calsync;

namespace {

// Short delays keep the tests quick, and the fixed waits below are chosen against them: 600 ms
// without a call means something because it outlasts the 300 ms after a change. The period of a
// minute keeps the regular sync out of the tests' call counts. Change a value here and the qWait()
// times have to be looked at again.
SyncRunner::Timing quickTiming() {
    SyncRunner::Timing timing;
    timing.startDelayMs = 50;
    timing.changeDelayMs = 300;
    timing.networkDelayMs = 50;
    timing.periodMs = 60'000;
    return timing;
}

// All four counts are zero, so a run answered with this also counts as one that changed nothing
// locally.
const QString kOkSummary = QStringLiteral("同步完成：上传 0，下载 0，删除 0，冲突 0\n");

// Every message Qt or the program writes while a test runs.
QStringList messages;
// A message handler is a plain function pointer and can capture nothing, hence the list at
// namespace scope. The test that installs it clears the list first.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    messages << text;
}

// Returns at once if no run has begun yet. Callers therefore first wait for a sign of the run,
// mostly its call in the fake's record, and only then for its end.
bool waitIdle(const SyncRunner& runner, int ms = 10'000) {
    return QTest::qWaitFor([&] { return !runner.running(); }, ms);
}

} // namespace

// Each test of the runner makes its own FakeSync and SyncRunner, so replies and recorded calls are
// not carried from one test to the next; the message bus is the one thing shared. A slot ending in
// _data fills the table from which Qt Test runs its namesake once per row.
class SyncRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noAccountRunsNoSync();
    void burstOfChangesIsOneSync();
    void oneRunAtATime();
    void remoteChangedOnDownloads_data();
    void remoteChangedOnDownloads();
    void failuresInPlainChinese_data();
    void failuresInPlainChinese();
    void passwordAskedOnceAndOnlyOnStdin();
    void declinedPasswordIsNotAskedAgainUntilByHand();
    void networkBack_data();
    void networkBack();
    void networkSignalTriggersASync();
    void networkManagerOnTheBus();
    void noProgramNoRun();
    void startWithNoDescriptorsLeftEndsOnce();
    void accountsUnreadable();
    void runOverItsLimitIsStopped();

    void programFound();
    void summaries_data();
    void summaries();
    void discoveryReplies();
    void accountReplies();
    void moments_data();
    void moments();
    void statusLines_data();
    void statusLines();
    void plainHttp_data();
    void plainHttp();
    void certificateProblemSaysWhatIsWrong();

private:
    // A bus of the tests' own in the system bus's place, where NetworkManager is looked for.
    QTemporaryDir busDir_;
    // Declared after busDir_ and so destroyed before it: the daemon's process object goes before
    // the directory that holds its socket.
    QProcess bus_;
    QString busAddress_;
};

// Qt Test calls this once before the first test. The address has to be in the environment before
// any runner exists, since Qt keeps its system bus connection once it is made.
void SyncRunnerTest::initTestCase() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    QVERIFY2(!daemon.isEmpty(), "dbus-daemon is not installed");
    // With --nofork the daemon stays our own child, so that cleanupTestCase() can kill it.
    // --print-address=1 writes the address to standard output, where it is read below.
    bus_.start(daemon, {"--session", "--nofork", "--print-address=1",
                        "--address=unix:path=" + busDir_.filePath("bus")});
    QVERIFY(bus_.waitForStarted());
    // A started process is not yet a listening one; the printed address is the sign that clients
    // can connect.
    QVERIFY(QTest::qWaitFor([&] { return bus_.canReadLine(); }, 10'000));
    busAddress_ = QString::fromUtf8(bus_.readLine()).trimmed();
    // Read by Qt DBus when the first runner asks for the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress_.toUtf8());
}

// Waiting after the kill lets the process be reaped before QProcess is destroyed, which would
// otherwise warn about a process still running.
void SyncRunnerTest::cleanupTestCase() {
    bus_.kill();
    bus_.waitForFinished();
}

void SyncRunnerTest::noAccountRunsNoSync() {
    FakeSync fake;
    fake.reply("accounts", 0, "[]");
    SyncRunner runner(fake.program(), quickTiming());
    QSignalSpy status(&runner, &SyncRunner::statusChanged);
    runner.start();
    // Both conditions are needed: the call is on record while the command may still be running,
    // and its reply has been taken in only when the runner is idle again.
    QVERIFY(QTest::qWaitFor([&] { return fake.calls().size() == 1 && !runner.running(); }, 10'000));
    // Known to have none: an edit or the network coming back runs nothing at all.
    runner.localChanged();
    // Called by name because the slot is reached through the meta-object; invokeMethod() returns
    // false if no such slot exists, so a renamed slot fails here.
    QVERIFY(QMetaObject::invokeMethod(&runner, "networkStateChanged", Q_ARG(uint, 70u)));
    // Twice the delay after a change and far more than the one after a network signal, so either
    // trigger would have shown by now.
    QTest::qWait(600);
    QCOMPARE(fake.calls().size(), 1);
    // The user's sync (as after adding an account) reads them again.
    runner.syncNow();
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("accounts").size() == 2; }, 10'000));
    QVERIFY(waitIdle(runner));
    QCOMPARE(fake.callsOf("sync").size(), 0);
    QVERIFY(!runner.status().configured);
    QCOMPARE(statusText(runner.status(), QDateTime::currentDateTime()), QString());
}

// Tests that each change restarts the delay. The changes come at about 0, 100, 200, 300 and 400
// ms; a delay counted from the first would end at 300 ms, inside the loop, while one counted from
// the last ends at about 700 ms.
void SyncRunnerTest::burstOfChangesIsOneSync() {
    FakeSync fake;
    fake.reply("accounts", 0, accountsJson({accountJson("a1", false)}));
    fake.reply("sync", 0, kOkSummary);
    SyncRunner runner(fake.program(), quickTiming());
    for (int i = 0; i < 5; ++i) {
        runner.localChanged();
        QTest::qWait(100); // each change well inside the debounce of the one before
    }
    // About 500 ms after the first change, but only 100 ms after the last: still no call, not even
    // for the accounts.
    QCOMPARE(fake.calls().size(), 0);
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
    QVERIFY(waitIdle(runner));
    // Long enough for a second sync to show, had one of the five changes been left pending.
    QTest::qWait(600);
    QCOMPARE(fake.callsOf("sync").size(), 1);
    // The account needs no password, so the option that announces passwords on stdin is absent.
    QCOMPARE(fake.callsOf("sync").first().args, QStringList{"sync"});
    QVERIFY(runner.status().lastSync.isValid());
}

void SyncRunnerTest::oneRunAtATime() {
    FakeSync fake;
    fake.reply("accounts", 0, accountsJson({accountJson("a1", false)}));
    // The sync takes 0.6 s, which leaves the run open while the triggers below arrive.
    fake.reply("sync", 0, kOkSummary, {}, 0.6);
    SyncRunner runner(fake.program(), quickTiming());
    runner.syncNow();
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
    QVERIFY(runner.running());
    // Triggers of every kind during the run: one more run after it, none beside it.
    runner.syncNow();
    runner.localChanged();
    runner.syncNow();
    QVERIFY(waitIdle(runner));
    // The runner may be idle for a moment between the two runs, so idleness alone does not show
    // that the second has happened. Its call is waited for first, then its end.
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 2; }, 10'000));
    QVERIFY(waitIdle(runner));
    // Outlasts the 300 ms of localChanged(), whose trigger must have been absorbed by the second
    // run and not cause a third.
    QTest::qWait(800);
    QCOMPARE(fake.callsOf("sync").size(), 2);
    // Checks the account listings as well as the syncs: no command may run beside another.
    for (const FakeSyncCall& call : fake.calls())
        QVERIFY2(!call.overlap, qPrintable(call.args.join(' ')));
}

// The signal depends on whether local data may have changed. Uploads alone change nothing here; a
// download, a deletion or a conflict copy does. Where the outcome is unclear, an unreadable
// summary or a failure with status 1, the change is assumed. Statuses 2 and 3, a refused password
// and a bad certificate, count as no change.
void SyncRunnerTest::remoteChangedOnDownloads_data() {
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("changed");
    QTest::newRow("uploads only") << 0 << "同步完成：上传 2，下载 0，删除 0，冲突 0" << false;
    QTest::newRow("downloads") << 0 << "同步完成：上传 2，下载 5，删除 0，冲突 0" << true;
    QTest::newRow("deletions") << 0 << "同步完成：上传 0，下载 0，删除 1，冲突 0" << true;
    QTest::newRow("a conflict copy") << 0 << "同步完成：上传 0，下载 0，删除 0，冲突 1" << true;
    QTest::newRow("summary unreadable") << 0 << "done" << true;
    QTest::newRow("failed on its way") << 1 << "" << true;
    QTest::newRow("password refused") << 2 << "" << false;
    QTest::newRow("certificate") << 3 << "" << false;
}

void SyncRunnerTest::remoteChangedOnDownloads() {
    QFETCH(int, exitStatus);
    QFETCH(QString, out);
    QFETCH(bool, changed);
    FakeSync fake;
    fake.reply("accounts", 0, accountsJson({accountJson("a1", false)}));
    fake.reply("sync", exitStatus, out, exitStatus ? "无法连接服务器" : "");
    SyncRunner runner(fake.program(), quickTiming());
    QSignalSpy remote(&runner, &SyncRunner::remoteChanged);
    runner.syncNow();
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
    QVERIFY(waitIdle(runner));
    // Read as soon as the runner is idle, so the signal has to be sent by the end of the run, and
    // once however many counts are above zero.
    QCOMPARE(remote.size(), changed ? 1 : 0);
}

// The text is the last line of stderr that is not blank, put behind the prefix 同步失败：. If stderr is
// empty, the exit status chooses the text.
void SyncRunnerTest::failuresInPlainChinese_data() {
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("shown");
    QTest::newRow("network") << 1 << "无法连接服务器 dav.example.com\n"
                             << "同步失败：无法连接服务器 dav.example.com";
    QTest::newRow("refused, said") << 2 << "服务器拒绝了用户名或密码（dav.example.com）"
                                   << "同步失败：服务器拒绝了用户名或密码（dav.example.com）";
    QTest::newRow("refused, silent") << 2 << ""
                                     << "同步失败：服务器拒绝了用户名或密码";
    QTest::newRow("certificate, silent") << 3 << ""
                                         << "同步失败：服务器的证书无效，连接没有建立";
    // Two trailing newlines and an earlier line: neither the empty end nor the TLS line may be
    // shown.
    QTest::newRow("certificate, last line") << 3 << "TLS 握手\n证书已过期（2025-01-01）\n\n"
                                            << "同步失败：证书已过期（2025-01-01）";
    QTest::newRow("no keyring") << 4 << ""
                                << "同步失败：没有可用的密钥环，需要输入密码";
    // The message already begins with the prefix, which must not appear twice.
    QTest::newRow("said as a failure") << 1 << "同步失败：u@dav.example.com：无法连接服务器"
                                       << "同步失败：u@dav.example.com：无法连接服务器";
    // A status without a text of its own is shown as its number.
    QTest::newRow("unknown status") << 9 << ""
                                    << "同步失败：同步程序出错（状态 9）";
}

void SyncRunnerTest::failuresInPlainChinese() {
    QFETCH(int, exitStatus);
    QFETCH(QString, err);
    QFETCH(QString, shown);
    FakeSync fake;
    fake.reply("accounts", 0, accountsJson({accountJson("a1", false)}));
    fake.reply("sync", exitStatus, {}, err);
    SyncRunner runner(fake.program(), quickTiming());
    runner.syncNow();
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
    QVERIFY(waitIdle(runner));
    const QDateTime now = QDateTime::currentDateTime();
    QCOMPARE(statusText(runner.status(), now), shown);
    // The next success says when it was, and the failure is gone.
    fake.reply("sync", 0, kOkSummary);
    // The same runner goes on, so the error of the first run has to be cleared by the second and
    // not merely be absent from a fresh status.
    runner.syncNow();
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 2; }, 10'000));
    QVERIFY(waitIdle(runner));
    QVERIFY(
        statusText(runner.status(), QDateTime::currentDateTime()).startsWith("上次同步：今天 "));
}

void SyncRunnerTest::passwordAskedOnceAndOnlyOnStdin() {
    // Quote, space, semicolon, $( ) and non-ASCII letters: the password must arrive byte for byte,
    // and any shell or quoting on the way would alter it.
    const QString secret = QStringLiteral("秘密-Pw\"1 ;$(x)");
    FakeSync fake;
    fake.reply("accounts", 0, accountsJson({accountJson("a1", true), accountJson("a2", false)}));
    fake.reply("sync", 0, kOkSummary);
    messages.clear();
    // The handler is in place before the runner is made and is put back after the block that holds
    // the runner, so messages from its construction and destruction are searched too.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    {
        SyncRunner runner(fake.program(), quickTiming());
        QList<QString> asked;
        connect(&runner, &SyncRunner::passwordNeeded, this, [&](const Account& account) {
            asked << account.id;
            // Answered later, as a dialog would: the run waits for it.
            QTimer::singleShot(200, &runner, [&runner, id = account.id, secret] {
                // The id is copied into the timer's lambda, because the account is only a
                // reference belonging to the signal and need not exist 200 ms later.
                runner.providePassword(id, secret);
            });
        });
        runner.start();
        QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
        QVERIFY(waitIdle(runner));
        // The second run needs the password again. The one entry in asked shows that it came from
        // the runner's memory and not from a second question.
        runner.localChanged();
        QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 2; }, 10'000));
        QVERIFY(waitIdle(runner));
        QCOMPARE(asked, QList<QString>{"a1"});
        for (const FakeSyncCall& call : fake.callsOf("sync")) {
            QCOMPARE(call.args, (QStringList{"sync", "--password-stdin"}));
            // One line for each account that needs a password: id, tab, password, newline. a2
            // needs none and is not listed.
            QCOMPARE(call.stdinText, "a1\t" + secret + "\n");
        }
    }
    qInstallMessageHandler(previous);
    for (const FakeSyncCall& call : fake.calls()) {
        QVERIFY(!call.args.join(' ').contains(secret));
        // Listing the accounts needs no password, so nothing at all may be written to that
        // command.
        if (call.args.first() != "sync")
            QVERIFY(call.stdinText.isEmpty());
    }
    for (const QString& message : messages)
        QVERIFY2(!message.contains(secret), qPrintable(message));
}

// A refusal holds for runs the program starts itself, here after a change, and is lifted by
// syncNow(), which stands for the user's own request.
void SyncRunnerTest::declinedPasswordIsNotAskedAgainUntilByHand() {
    FakeSync fake;
    fake.reply("accounts", 0, accountsJson({accountJson("a1", true)}));
    fake.reply("sync", 0, kOkSummary);
    SyncRunner runner(fake.program(), quickTiming());
    int asked = 0;
    connect(&runner, &SyncRunner::passwordNeeded, this, [&](const Account& account) {
        ++asked;
        // Answered from inside the signal, unlike the late answer in the test above: the runner
        // has to cope with a reply that arrives before its emit returns.
        runner.declinePassword(account.id);
    });
    runner.start();
    QVERIFY(QTest::qWaitFor([&] { return asked == 1 && !runner.running(); }, 10'000));
    runner.localChanged();
    // The second listing proves that the change did start a run. Without it, asked == 1 could
    // simply mean that nothing had happened.
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("accounts").size() == 2; }, 10'000));
    QVERIFY(waitIdle(runner));
    QCOMPARE(asked, 1);
    // With every account's password missing nothing is synced, and the line says why.
    QCOMPARE(fake.callsOf("sync").size(), 0);
    QVERIFY(statusText(runner.status(), QDateTime::currentDateTime())
                .startsWith("同步失败：没有输入密码"));
    // By hand, the question comes again although it was declined before.
    runner.syncNow();
    QVERIFY(QTest::qWaitFor([&] { return asked == 2; }, 10'000));
}

// The rows fit one rule: the network is back when the new state is at least 50 and higher than the
// one before. So 60 to 70 counts, as more has become reachable, 20 to 40 does not, as 40 is still
// connecting, and 70 to 60 does not, as it is a step down.
void SyncRunnerTest::networkBack_data() {
    QTest::addColumn<uint>("previous");
    QTest::addColumn<uint>("now");
    QTest::addColumn<bool>("back");
    // NetworkManager's states: 20 disconnected, 40 connecting, 50 local, 60 site, 70 global.
    QTest::newRow("unknown to global") << 0u << 70u << true;
    QTest::newRow("disconnected to global") << 20u << 70u << true;
    QTest::newRow("connecting to local") << 40u << 50u << true;
    QTest::newRow("site to global") << 60u << 70u << true;
    QTest::newRow("disconnected to connecting") << 20u << 40u << false;
    QTest::newRow("global to disconnected") << 70u << 20u << false;
    QTest::newRow("global to site") << 70u << 60u << false;
}

void SyncRunnerTest::networkBack() {
    QFETCH(uint, previous);
    QFETCH(uint, now);
    QFETCH(bool, back);
    QCOMPARE(SyncRunner::networkCameBack(previous, now), back);
}

// start() is not called, so the network signal is the only trigger and any recorded call comes
// from it.
void SyncRunnerTest::networkSignalTriggersASync() {
    FakeSync fake;
    fake.reply("accounts", 0, accountsJson({accountJson("a1", false)}));
    fake.reply("sync", 0, kOkSummary);
    SyncRunner runner(fake.program(), quickTiming());
    // The slot NetworkManager's StateChanged reaches over the system bus.
    QVERIFY(QMetaObject::invokeMethod(&runner, "networkStateChanged", Q_ARG(uint, 20u)));
    // Six times the network delay: a disconnect triggers nothing, it only becomes the state that
    // the next one is compared with.
    QTest::qWait(300);
    QCOMPARE(fake.calls().size(), 0);
    QVERIFY(QMetaObject::invokeMethod(&runner, "networkStateChanged", Q_ARG(uint, 70u)));
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
}

// The same two states as in the test above, but sent over the real bus, which also covers the
// runner's subscription to the signal. The script takes one state per line on its stdin.
void SyncRunnerTest::networkManagerOnTheBus() {
    FakeSync fake;
    fake.reply("accounts", 0, accountsJson({accountJson("a1", false)}));
    fake.reply("sync", 0, kOkSummary);
    QProcess manager;
    manager.start("/usr/bin/python3", {NETWORK_MANAGER_SCRIPT, busAddress_});
    // The script says "ready" once it is set up; the runner is made after that, and a state
    // written earlier could go unheard.
    QVERIFY(QTest::qWaitFor([&] { return manager.canReadLine(); }, 10'000));
    QCOMPARE(manager.readLine().trimmed(), "ready");
    SyncRunner runner(fake.program(), quickTiming());
    manager.write("20\n"); // disconnected
    QTest::qWait(400);
    QCOMPARE(fake.calls().size(), 0);
    manager.write("70\n"); // connected to the world again
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
    // The end of its input is what makes the script finish, so no kill is needed.
    manager.closeWriteChannel();
    QVERIFY(manager.waitForFinished());
}

// A start that fails at once, inside QProcess (no descriptor left for its pipes), ends the
// job once, from the event loop, and the job takes the next start.
void SyncRunnerTest::startWithNoDescriptorsLeftEndsOnce() {
    SyncJob job;
    QSignalSpy ended(&job, &SyncJob::finished);
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
    std::vector<int> held;
    rlimit low = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. 256 keeps the
    // loop below short where the usual limit is large.
    low.rlim_cur = 256;
    QVERIFY(setrlimit(RLIMIT_NOFILE, &low) == 0);
    // open() hands out the lowest free descriptor, so when it fails every one below the limit is
    // taken and QProcess cannot create its pipes.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        held.push_back(fd);
    // True even here: it means that the job was taken on, and the failure is reported later
    // through finished().
    const bool started = job.start(QStringLiteral("/bin/true"), {}, QByteArrayLiteral("secret\n"));
    // Given back at once: with none left, the sanitizer runtime misreports checked calls.
    for (int fd : held)
        ::close(fd);
    // Restored before the first check of the result, because a failing QVERIFY returns from the
    // function and would leave the low limit to the tests that follow.
    setrlimit(RLIMIT_NOFILE, &saved);
    QVERIFY(started);
    QCOMPARE(ended.count(), 0);  // not from inside start(), where QProcess is still at work
    QVERIFY(ended.wait(5000));
    // Time for a second finished() to arrive, should the failure be reported by more than one
    // path.
    QTest::qWait(100);
    QCOMPARE(ended.count(), 1);
    // -1 stands for a process that never ran and so has no exit status of its own.
    QCOMPARE(ended.at(0).at(0).value<SyncJob::Result>().exitStatus, -1);
    QVERIFY(!job.running());
    // The job must be idle and reusable after the failure; the spy's second entry belongs to this
    // run.
    QVERIFY(job.start(QStringLiteral("/bin/true"), {}, {}));
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.at(1).at(0).value<SyncJob::Result>().exitStatus, 0);
}

// An empty path is what findSyncProgram() returns when it finds nothing. Each of the three
// triggers must then be ignored, the delayed ones too, hence the 400 ms.
void SyncRunnerTest::noProgramNoRun() {
    SyncRunner runner(QString(), quickTiming());
    runner.start();
    runner.syncNow();
    runner.localChanged();
    QTest::qWait(400);
    QVERIFY(!runner.running());
    QVERIFY(!runner.status().configured);
}

// The same failure is silent or shown depending on what is known: until a listing has succeeded
// the user may have no account, afterwards a failure concerns them.
void SyncRunnerTest::accountsUnreadable() {
    FakeSync fake;
    fake.reply("accounts", 1, {}, "无法读取账户文件");
    SyncRunner runner(fake.program(), quickTiming());
    runner.syncNow();
    QVERIFY(QTest::qWaitFor([&] { return fake.calls().size() == 1 && !runner.running(); }, 10'000));
    // Never had an account: nothing to say.
    QCOMPARE(statusText(runner.status(), QDateTime::currentDateTime()), QString());
    fake.reply("accounts", 0, accountsJson({accountJson("a1", false)}));
    fake.reply("sync", 0, kOkSummary);
    runner.syncNow();
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
    QVERIFY(waitIdle(runner));
    // Known to have one: the failure is said, and nothing is synced.
    for (const QString& reply : {QStringLiteral("not json"), QString()}) {
        if (reply.isEmpty())
            fake.reply("accounts", 1, {}, "无法读取账户文件");
        else
            fake.reply("accounts", 0, reply);
        runner.syncNow();
        // No sync call will come to wait for, so the start of the run is awaited instead; without
        // this, waitIdle() could return before the run begins.
        QVERIFY(QTest::qWaitFor([&] { return runner.running(); }, 10'000));
        QVERIFY(waitIdle(runner));
        QVERIFY(statusText(runner.status(), QDateTime::currentDateTime()).startsWith("同步失败："));
    }
    QVERIFY(statusText(runner.status(), QDateTime::currentDateTime()).endsWith("无法读取账户文件"));
    // Still the one sync from before the loop: an unreadable listing ends the run instead of
    // falling back on the accounts known earlier.
    QCOMPARE(fake.callsOf("sync").size(), 1);
}

void SyncRunnerTest::runOverItsLimitIsStopped() {
    FakeSync fake;
    fake.reply("accounts", 0, accountsJson({accountJson("a1", false)}));
    // Thirty seconds, far beyond the waits below, so the run can end in time only by being
    // stopped.
    fake.reply("sync", 0, kOkSummary, {}, 30);
    SyncRunner::Timing timing = quickTiming();
    timing.runLimitMs = 60'000; // the limit is said in whole minutes
    SyncRunner runner(fake.program(), timing);
    // The timer is found by its object name, which the runner therefore has to keep.
    auto* limit = runner.findChild<QTimer*>("runLimit");
    QVERIFY(limit && !limit->isActive()); // nothing armed while idle
    QCOMPARE(limit->interval(), 60'000);
    runner.syncNow();
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
    QVERIFY(limit->isActive());
    // start(300) also replaces the timer's interval. The message is still expected to say 1
    // minute, so its text must come from the configured limit and not from the timer.
    limit->start(300); // this run's minute, shortened: the run is still going after it
    QElapsedTimer clock;
    clock.start();
    QVERIFY(waitIdle(runner, 5'000));
    QVERIFY(clock.elapsed() < 5'000);
    QCOMPARE(statusText(runner.status(), QDateTime::currentDateTime()),
             "同步失败：同步超过 1 分钟没有结束，已停止");
    const auto pid = pid_t(fake.callsOf("sync")[0].pid);
    // Signal 0 is not delivered, it only asks whether the process exists. A killed child still
    // exists until it is reaped, so this checks that the runner has done both.
    QVERIFY(QTest::qWaitFor([&] { return ::kill(pid, 0) != 0; }, 2'000));
    // The next trigger runs again.
    fake.reply("sync", 0, kOkSummary);
    runner.syncNow();
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 2; }, 10'000));
    QVERIFY(waitIdle(runner));
    QVERIFY(statusText(runner.status(), QDateTime::currentDateTime()).startsWith("上次同步："));
}

// ---- the plain pieces -----------------------------------------------------------------

void SyncRunnerTest::programFound() {
    // The search order is the program's own directory, then the libexec directories as listed.
    // Files are added from the lowest priority to the highest, so each must win over those already
    // there.
    QTemporaryDir beside, relative, absolute;
    for (const QTemporaryDir* dir : {&relative, &absolute})
        QVERIFY(QDir(dir->path()).mkpath("chengxing-calendar"));
    // Permissions are set after writing and closing, as a file without write permission could not
    // be opened for writing.
    auto place = [](const QString& path, bool executable) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
    };
    const QStringList libexec{relative.path(), absolute.path()};
    const QString inAbsolute = absolute.filePath("chengxing-calendar/chengxing-calendar-sync");
    const QString inRelative = relative.filePath("chengxing-calendar/chengxing-calendar-sync");
    const QString local = beside.filePath("chengxing-calendar-sync");
    QCOMPARE(findSyncProgram(beside.path(), libexec), QString());
    place(inAbsolute, true);
    QCOMPARE(findSyncProgram(beside.path(), libexec), inAbsolute);
    place(inRelative, true);
    QCOMPARE(findSyncProgram(beside.path(), libexec), inRelative);
    place(local, false); // not executable: passed over
    QCOMPARE(findSyncProgram(beside.path(), libexec), inRelative);
    // The same file gains the right to execute and now wins, so that right alone was what kept it
    // out.
    QFile::setPermissions(local, QFile::ReadOwner | QFile::ExeOwner);
    QCOMPARE(findSyncProgram(beside.path(), libexec), local);
}

// Counts are found by their label, not their place, and spaces are optional: 冲突3 comes first in
// the second row yet ends up last in the list. A line without counts gives no summary instead of
// four zeros, which would read as "nothing changed".
void SyncRunnerTest::summaries_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<int>>("counts"); // uploaded, downloaded, deleted, conflicts
    QTest::newRow("contract's example")
        << "同步完成：上传 2，下载 5，删除 0，冲突 0" << true << QList<int>{2, 5, 0, 0};
    QTest::newRow("other order, no spaces")
        << "同步完成：冲突3，删除 12，下载0" << true << QList<int>{0, 0, 12, 3};
    QTest::newRow("nothing to count") << "同步完成" << false << QList<int>{};
    QTest::newRow("empty") << "" << false << QList<int>{};
}

void SyncRunnerTest::summaries() {
    QFETCH(QString, line);
    QFETCH(bool, read);
    QFETCH(QList<int>, counts);
    const std::optional<Summary> summary = parseSummary(line);
    QCOMPARE(summary.has_value(), read);
    if (summary)
        QCOMPARE((QList<int>{summary->uploaded, summary->downloaded, summary->deleted,
                             summary->conflicts}),
                 counts);
}

void SyncRunnerTest::discoveryReplies() {
    const std::optional<Discovery> found = parseDiscovery(
        "{\"url\": \"https://dav.example.com/dav/\",\n"
        "        \"principal\": \"/dav/u/\", \"home\": \"/dav/u/cal/\", \"insecure\": false, "
        "\"calendars\": [\n"
        "        {\"href\": \"/dav/u/cal/home/\", \"name\": \"家\", \"colour\": \"#3366CCFF\", "
        "\"lunar\": true},\n"
        "        {\"href\": \"/dav/u/cal/work/\", \"name\": \"\", \"colour\": \"\"}]}");
    QVERIFY(found);
    QCOMPARE(found->url, "https://dav.example.com/dav/");
    QCOMPARE(found->calendars.size(), size_t(2));
    // The server's form is #RRGGBBAA, while QColor reads eight digits as #AARRGGBB and would make
    // red 0x66 of this. The parser has to reorder or drop the last two digits. The comparison
    // includes alpha, so the result must be opaque.
    QCOMPARE(found->calendars[0].colour, QColor(0x33, 0x66, 0xcc));
    QVERIFY(found->calendars[0].lunar);
    // An empty colour stays invalid instead of becoming black, and a missing "lunar" below means
    // false.
    QVERIFY(!found->calendars[1].colour.isValid());
    QVERIFY(!found->calendars[1].lunar);
    QVERIFY(!parseDiscovery("not json"));
    QVERIFY(!parseDiscovery("{\"calendars\": []}")); // no address to store
    // One calendar without an href rejects the whole reply, not just that entry.
    QVERIFY(!parseDiscovery("{\"url\": \"https://x/\", \"calendars\": [{\"name\": \"no href\"}]}"));
}

void SyncRunnerTest::accountReplies() {
    const auto accounts =
        parseAccounts(accountsJson({accountJson("a1", true, "2026-12-24T14:05:00+08:00", ""),
                                    accountJson("a2", false)})
                          .toUtf8());
    QVERIFY(accounts);
    QCOMPARE(accounts->size(), size_t(2));
    // 14:05 at +08:00 is 06:05 UTC. QDateTime compares moments, so the parser may keep either
    // form, but it must not lose the offset.
    QCOMPARE((*accounts)[0].lastSync, QDateTime(QDate(2026, 12, 24), QTime(6, 5), Qt::UTC));
    QVERIFY((*accounts)[0].needsPassword);
    QVERIFY(!(*accounts)[1].lastSync.isValid());
    QCOMPARE((*accounts)[1].calendars.front().name, "家");
    // An empty list is a valid answer, "no accounts", and must stay distinct from an unreadable
    // reply: the runner stays silent for the one and reports the other.
    QVERIFY(parseAccounts("[]") && parseAccounts("[]")->empty());
    QVERIFY(!parseAccounts("{}"));
    QVERIFY(!parseAccounts("[{\"url\": \"no id\", \"calendars\": []}]"));
}

// Days are calendar days, not spans of 24 hours: seen from 18:00, 23:59 of the day before is only
// about 18 hours ago and still 昨天. The year appears only when it differs; hours are padded to two
// digits, month and day are not.
void SyncRunnerTest::moments_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    QTest::newRow("today") << QDateTime(QDate(2026, 12, 24), QTime(14, 5)) << "今天 14:05";
    QTest::newRow("just after midnight")
        << QDateTime(QDate(2026, 12, 24), QTime(0, 1)) << "今天 00:01";
    QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 23), QTime(23, 59)) << "昨天 23:59";
    QTest::newRow("this year") << QDateTime(QDate(2026, 1, 2), QTime(9, 30)) << "1月2日 09:30";
    QTest::newRow("last year") << QDateTime(QDate(2025, 12, 31), QTime(9, 30))
                               << "2025年12月31日 09:30";
}

void SyncRunnerTest::moments() {
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    // The present is passed in, so the expected texts do not depend on the day the test runs.
    QCOMPARE(momentText(when, QDateTime(QDate(2026, 12, 24), QTime(18, 0))), text);
}

// Having no account comes first and hides even a valid time; then an error goes before the last
// sync; with neither, the line is empty.
void SyncRunnerTest::statusLines_data() {
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QDateTime>("lastSync");
    QTest::addColumn<QString>("lastError");
    QTest::addColumn<QString>("line");
    const QDateTime at(QDate(2026, 12, 24), QTime(14, 5));
    QTest::newRow("no account") << false << at << ""
                                << "";
    QTest::newRow("synced") << true << at << ""
                            << "上次同步：今天 14:05";
    QTest::newRow("failed") << true << at << "无法连接服务器 dav.example.com"
                            << "同步失败：无法连接服务器 dav.example.com";
    QTest::newRow("nothing known yet") << true << QDateTime() << ""
                                       << "";
}

void SyncRunnerTest::statusLines() {
    QFETCH(bool, configured);
    QFETCH(QDateTime, lastSync);
    QFETCH(QString, lastError);
    QFETCH(QString, line);
    const QDateTime now(QDate(2026, 12, 24), QTime(18, 0));
    // The status is filled by position, so the order of its fields matters here.
    QCOMPARE(statusText({configured, lastSync, lastError}, now), line);
    // An empty line adds no gap; otherwise one blank line, with \r\n endings, separates the two
    // texts.
    QCOMPARE(withSyncStatus("日程信息", line),
             line.isEmpty() ? "日程信息" : "日程信息\r\n\r\n" + line);
}

// Case and surrounding spaces do not matter. An address without a scheme is not counted as plain
// http.
void SyncRunnerTest::plainHttp_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("plain");
    QTest::newRow("http") << "http://192.168.1.2:5232/" << true;
    QTest::newRow("HTTP, spaces") << "  HTTP://nas.local/dav " << true;
    QTest::newRow("https") << "https://dav.example.com/" << false;
    QTest::newRow("no scheme") << "dav.example.com" << false;
    QTest::newRow("empty") << "" << false;
}

void SyncRunnerTest::plainHttp() {
    QFETCH(QString, address);
    QFETCH(bool, plain);
    QCOMPARE(isPlainHttp(address), plain);
}

// Status 3 has to yield both the reason the command gave and the statement that no connection was
// made. With no reason given, a general text takes its place.
void SyncRunnerTest::certificateProblemSaysWhatIsWrong() {
    const QString text =
        accountFailureText(3, "证书的名称是 other.example.com，不是 dav.example.com");
    QVERIFY(text.contains("证书的名称是 other.example.com，不是 dav.example.com"));
    QVERIFY(text.contains("连接没有建立"));
    QVERIFY(accountFailureText(3, "").contains("证书无效"));
}

// Runs with a QCoreApplication, so no display is needed. The .moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SyncRunnerTest)
#include "sync_runner_test.moc"
