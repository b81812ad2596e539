// The accounts dialog's flow against the test double of the sync executable: finding the
// calendars (busy, cancelled, refused, a certificate error), adding an account with what
// the user ticked, the plain-http warning, removing with a confirmation, an account no
// keyring holds.
#include "fake_sync.h"

#include "ui/info/frmInfo.h"
#include "ui/main/AccountsDialog.h"
#include "ui/main/FontSource.h"
#include "ui/main/frmMain.h"
#include "ui/model/Clock.h"
#include "ui/model/SyncRunner.h"

#include <QAction>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace {

// Start and change delays are cut to fractions of a second so that the tests need not wait long.
// The period stays at a minute, well above the 10-second waits, so that a periodic run is unlikely
// to disturb the exact counts of calls.
SyncRunner::Timing quickTiming() {
    SyncRunner::Timing timing;
    timing.startDelayMs = 50;
    timing.changeDelayMs = 200;
    timing.networkDelayMs = 50;
    timing.periodMs = 60'000;
    return timing;
}

// The answer of a successful search. Its url ends in /dav/, unlike the address the tests type, so
// a test can tell which of the two the dialog passes on. plainHttpWarned replaces the exact text
// "insecure": false in it; with other spacing the replacement would silently do nothing.
const QString kDiscovery = QStringLiteral("{\"url\": \"https://dav.example.com/dav/\",\n"
                                          "    \"principal\": \"/dav/u/\", \"home\": "
                                          "\"/dav/u/cal/\", \"insecure\": false, \"calendars\": [\n"
                                          "    {\"href\": \"/dav/u/cal/home/\", \"name\": \"家\", "
                                          "\"colour\": \"#3366cc\", \"lunar\": false},\n"
                                          "    {\"href\": \"/dav/u/cal/work/\", \"name\": "
                                          "\"工作\", \"colour\": \"#cc3300\", \"lunar\": false}]}");

// Looks the widget up by type and object name at any depth. A missing one ends the whole test
// program through qFatal, so callers use the result without a null check, and renaming a widget in
// the dialog breaks the tests here.
template <typename T> T* child(QWidget& dialog, const char* name) {
    T* found = dialog.findChild<T*>(QLatin1StringView(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Runs the event loop until the dialog is no longer busy, or gives false after 10 seconds. It
// returns true at once when the dialog is idle, so after a click it only means something if the
// click has made the dialog busy before returning.
bool waitIdle(const AccountsDialog& dialog) {
    return QTest::qWaitFor([&] { return !dialog.busy(); }, 10'000);
}

// The user name is fixed and not ASCII, so the argument lists compared later also show that it
// reaches the executable unharmed.
void fillIn(AccountsDialog& dialog, const QString& address, const QString& password) {
    child<QLineEdit>(dialog, "serverAddress")->setText(address);
    child<QLineEdit>(dialog, "userName")->setText("小明");
    child<QLineEdit>(dialog, "password")->setText(password);
}

// No fonts to list: the window's start-up ends at once.
class NoFonts final : public FontSource {
public:
    int count() const override { return 0; }
    QString name(int) const override { return {}; }
    bool writesSimplifiedChinese(const QString&) const override { return false; }
};

} // namespace

// Qt Test calls the private slots in the order of declaration, and a slot with a partner ending in
// _data once per row of it. The class keeps no state: each test builds its own fake, then the
// runner on its program, then the dialog or window. Where runner and dialog are locals, they go in
// reverse order, so the dialog never outlives the runner it refers to.
class AccountsTest : public QObject {
    Q_OBJECT
private slots:
    void calendarsFoundAndAdded();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void plainHttpWarned_data();
    void plainHttpWarned();
    void refusals_data();
    void refusals();
    void keysStayWhereTheUserWas_data();
    void keysStayWhereTheUserWas();
    void searchCancelled();
    void removalConfirmed();
    void accountWithoutKeyring();
    void mainWindowAsksPasswordAndShowsStatus();
};

// Follows one account from the search to its first sync. The secret has a space and Chinese
// characters, so comparing the standard input also checks its encoding and that nothing splits or
// trims it.
void AccountsTest::calendarsFoundAndAdded() {
    const QString secret = QStringLiteral("pw 秘密");
    FakeSync fake;
    fake.reply("accounts", 0, "[]");
    // The last argument is a delay in seconds. Half a second keeps the search running while the
    // checks of the busy state below are made; an immediate answer could overtake them.
    fake.reply("discover", 0, kDiscovery, {}, 0.5);
    fake.reply("add-account", 0, "a7\n");
    fake.reply("sync", 0, "同步完成：上传 0，下载 3，删除 0，冲突 0");
    SyncRunner runner(fake.program(), quickTiming());
    AccountsDialog dialog(runner);
    dialog.show();
    QVERIFY(waitIdle(dialog));
    fillIn(dialog, "https://dav.example.com/", secret);
    auto* find = child<QPushButton>(dialog, "findCalendars");
    QVERIFY(find->isEnabled());
    QVERIFY(!child<QPushButton>(dialog, "addAccount")->isEnabled());
    // Return in the password field searches, and leaves the dialog open.
    QTest::keyClick(child<QLineEdit>(dialog, "password"), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    // Busy: the search shows, can be cancelled, and nothing else can be started.
    QVERIFY(child<QProgressBar>(dialog, "busyBar")->isVisible());
    QVERIFY(child<QPushButton>(dialog, "cancel")->isVisible());
    QCOMPARE(child<QLabel>(dialog, "busyLabel")->text(), "正在查找日历…");
    QVERIFY(!find->isEnabled());
    QVERIFY(!child<QLineEdit>(dialog, "password")->isEnabled());
    QVERIFY(waitIdle(dialog));
    QVERIFY(!child<QPushButton>(dialog, "cancel")->isVisible());

    auto* calendars = child<QListWidget>(dialog, "calendarList");
    QCOMPARE(calendars->count(), 2);
    QCOMPARE(calendars->item(0)->text(), "家");
    QCOMPARE(calendars->item(1)->text(), "工作");
    // The pixel in the middle of the 16 by 16 icon is compared, away from any edge. The colour is
    // that of the second calendar: "#cc3300" gives 0xcc, 0x33, 0x00.
    const QImage swatch = calendars->item(1)->icon().pixmap(16, 16).toImage();
    QCOMPARE(swatch.pixelColor(8, 8), QColor(0xcc, 0x33, 0x00));
    auto* defaults = child<QComboBox>(dialog, "defaultCalendar");
    QCOMPARE(defaults->count(), 2);
    // The user keeps only 工作: new events can go only there.
    calendars->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(defaults->count(), 1);
    QCOMPARE(defaults->currentText(), "工作");

    // The reply has to change before the click: once the account is added the list is read again,
    // and the old "[]" would leave it empty, so the wait for one entry at the end would time out.
    fake.reply("accounts", 0, accountsJson({accountJson("a7", false)}));
    QTest::mouseClick(child<QPushButton>(dialog, "addAccount"), Qt::LeftButton);
    QVERIFY(waitIdle(dialog));
    const QList<FakeSyncCall> discover = fake.callsOf("discover");
    QCOMPARE(discover.size(), 1);
    QCOMPARE(discover[0].args,
             (QStringList{"discover", "--url", "https://dav.example.com/", "--user", "小明"}));
    // The password goes in as one line on standard input, closed by a newline.
    QCOMPARE(discover[0].stdinText, secret + "\n");
    const QList<FakeSyncCall> added = fake.callsOf("add-account");
    QCOMPARE(added.size(), 1);
    // The address is now the url of the search's answer, not the one typed, and the calendars are
    // named by their href. The unticked /dav/u/cal/home/ is absent, and the default is the one
    // calendar left.
    QCOMPARE(added[0].args,
             (QStringList{"add-account", "--url", "https://dav.example.com/dav/", "--user", "小明",
                          "--calendar", "/dav/u/cal/work/", "--default", "/dav/u/cal/work/"}));
    QCOMPARE(added[0].stdinText, secret + "\n");
    for (const FakeSyncCall& call : fake.calls())
        QVERIFY(!call.args.join(' ').contains(secret));
    // Added: the form is empty again and the new account syncs at once.
    QCOMPARE(child<QLineEdit>(dialog, "password")->text(), QString());
    QCOMPARE(calendars->count(), 0);
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
    // Nothing is passed in, because a7 is listed as an account whose password the executable has.
    // accountWithoutKeyring shows the other case.
    QCOMPARE(fake.callsOf("sync")[0].stdinText, QString());
    QVERIFY(QTest::qWaitFor([&] { return child<QListWidget>(dialog, "accountList")->count() == 1; },
                            10'000));
}

void AccountsTest::fitsTheScreen_data() {
    QTest::addColumn<int>("points");
    // 0 means that the application's font is left as it is; the other rows set the size in points.
    QTest::newRow("default font") << 0;
    QTest::newRow("16 pt") << 16;
    QTest::newRow("20 pt") << 20;
}

// Whatever the font, the dialog and its least size lie inside the screen with a frame, its
// 关闭 button in view, and what does not fit scrolls: nothing is cut off unreachably.
void AccountsTest::fitsTheScreen() {
    QFETCH(int, points);
    const QFont before = QApplication::font();
    QFont font = before;
    if (points)
        font.setPointSize(points);
    QApplication::setFont(font);
    // The font belongs to the whole application and would carry over into the tests that follow.
    // The guard also puts it back when a failed check returns early from the function.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    FakeSync fake;
    fake.reply("accounts", 0, "[]");
    SyncRunner runner(fake.program(), quickTiming());
    AccountsDialog dialog(runner);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Leaves 8 pixels of width and 40 of height for the window's frame: on an available area of
    // 800 by 600 the dialog may take 792 by 560. The size is checked before show(), so it is the
    // one the dialog chose for itself.
    const QSize room = available.size() - QSize(8, 40);
    QVERIFY2(dialog.width() <= room.width() && dialog.height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2").arg(dialog.width()).arg(dialog.height())));
    QVERIFY(dialog.minimumWidth() <= room.width() && dialog.minimumHeight() <= room.height());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(waitIdle(dialog));
    auto* close = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
    // The button's position is relative to its parent, so it is mapped into the dialog first.
    // contains() asks for the whole button, not just a corner of it.
    QVERIFY(dialog.rect().contains(QRect(close->mapTo(&dialog, QPoint(0, 0)), close->size())));
    auto* scroll = child<QScrollArea>(dialog, "accountsScroll");
    const QWidget* parts = scroll->widget();
    // The height of the viewport plus the furthest the bar can go is all that can be brought into
    // view. Parts 900 pixels high in a viewport of 500 need a bar that reaches at least 400.
    QVERIFY2(
        parts->height() <= scroll->viewport()->height() + scroll->verticalScrollBar()->maximum(),
        qPrintable(
            QStringLiteral("%1 in %2").arg(parts->height()).arg(scroll->viewport()->height())));
    QVERIFY(parts->width() <=
            scroll->viewport()->width() + scroll->horizontalScrollBar()->maximum());
    // At the default font the parts are shown at their full width, without a sideways bar.
    if (!points)
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    // Every widget that has the keys inside the parts is scrolled into view: the first
    // one, each one Tab reaches, one reached by its access key.
    dialog.activateWindow();
    // Activation goes through the window system and may take effect later, so the focus is waited
    // for and not read at once.
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("serverAddress"));
    QSet<QWidget*> reached;
    // Sixteen presses of Tab walk through the dialog. The focus may also leave the scrolled parts,
    // for the 关闭 button for instance; such stops are passed over, as they have no place in the
    // viewport.
    for (int step = 0; step < 16; ++step) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (parts->isAncestorOf(focus)) {
            reached.insert(focus);
            // The widget's rectangle in the coordinates of the viewport. An overlap is enough,
            // since a tall list may not fit as a whole at the large fonts.
            const QRect shown(focus->mapTo(scroll->viewport(), QPoint(0, 0)), focus->size());
            QVERIFY2(scroll->viewport()->rect().intersects(shown), qPrintable(focus->objectName()));
        }
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Without these two the loop would also pass if Tab never entered the parts.
    QVERIFY(reached.contains(child<QLineEdit>(dialog, "password")));
    QVERIFY(reached.contains(child<QListWidget>(dialog, "accountList")));
    // Alt+P is the access key of the password field. Focus gained this way must scroll the field
    // into view just as Tab does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    auto* password = child<QLineEdit>(dialog, "password");
    QTRY_VERIFY(password->hasFocus());
    QVERIFY(scroll->viewport()->rect().intersects(
        QRect(password->mapTo(scroll->viewport(), QPoint(0, 0)), password->size())));
}

void AccountsTest::plainHttpWarned_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("insecureAnswer");
    QTest::addColumn<bool>("warnedBefore");
    QTest::addColumn<bool>("warnedAfter");
    QTest::newRow("https") << "https://dav.example.com/" << false << false << false;
    QTest::newRow("http") << "http://192.168.1.2:5232/" << true << true << true;
    // An https address the server redirected to http.
    QTest::newRow("https to http") << "https://dav.example.com/" << true << false << true;
}

// The warning has two causes, checked one after the other: the scheme of the typed address, before
// any search, and the insecure flag in the search's answer. The row "https to http" sets only the
// second, so the label must be hidden first and appear with the answer.
void AccountsTest::plainHttpWarned() {
    QFETCH(QString, address);
    QFETCH(bool, insecureAnswer);
    QFETCH(bool, warnedBefore);
    QFETCH(bool, warnedAfter);
    FakeSync fake;
    fake.reply("accounts", 0, "[]");
    QString answer = kDiscovery;
    if (insecureAnswer)
        answer.replace("\"insecure\": false", "\"insecure\": true");
    fake.reply("discover", 0, answer);
    SyncRunner runner(fake.program(), quickTiming());
    AccountsDialog dialog(runner);
    dialog.show();
    QVERIFY(waitIdle(dialog));
    fillIn(dialog, address, "pw");
    auto* warning = child<QLabel>(dialog, "plainHttpWarning");
    // Nothing is waited for here, so the warning has to follow the text of the field directly. The
    // dialog must already be shown, because a child of a hidden window never counts as visible.
    QCOMPARE(warning->isVisible(), warnedBefore);
    QTest::mouseClick(child<QPushButton>(dialog, "findCalendars"), Qt::LeftButton);
    QVERIFY(waitIdle(dialog));
    QCOMPARE(warning->isVisible(), warnedAfter);
    QVERIFY(warning->text().contains("http"));
}

// The exit status decides the wording. Status 3 puts a sentence about the certificate before the
// executable's own message, status 2 has a fixed text and needs no message, and status 1 shows the
// message as it came.
void AccountsTest::refusals_data() {
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("shown");
    QTest::newRow("certificate") << 3 << "证书已过期（有效期到 2025-01-01）"
                                 << "服务器的证书有问题：证书已过期（有效期到 2025-01-01）";
    QTest::newRow("password") << 2 << ""
                              << "服务器拒绝了用户名或密码";
    QTest::newRow("address") << 1 << "找不到服务器 dav.example.invalid"
                             << "找不到服务器 dav.example.invalid";
}

void AccountsTest::keysStayWhereTheUserWas_data() {
    QTest::addColumn<QString>("from"); // the widget the search is started from
    QTest::addColumn<int>("key");
    // Qt tells Return on the main keys from Enter on the number pad, so each has a row. The keys
    // are stored as int to match the column and are cast back when they are sent.
    QTest::newRow("Enter in the password") << "password" << int(Qt::Key_Return);
    QTest::newRow("Enter in the address") << "serverAddress" << int(Qt::Key_Enter);
    QTest::newRow("Space on 查找日历") << "findCalendars" << int(Qt::Key_Space);
}

// A refused search leaves the keys where the search was started, the dialog open, the
// refusal shown as a notification; every label that points at a field and every button
// has an access key, and the lists have names.
void AccountsTest::keysStayWhereTheUserWas() {
    QFETCH(QString, from);
    QFETCH(int, key);
    FakeSync fake;
    fake.reply("accounts", 0, "[]");
    // Status 2 is a refused password. The delay of 0.3 seconds leaves time to see where the focus
    // is during the search.
    fake.reply("discover", 2, {}, {}, 0.3);
    SyncRunner runner(fake.program(), quickTiming());
    AccountsDialog dialog(runner);
    dialog.show();
    // Widgets have the keyboard focus only in an active window, so the focus checks below would
    // fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(waitIdle(dialog));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, "serverAddress"));
    fillIn(dialog, "https://dav.example.com/", "pw");
    auto* start = child<QWidget>(dialog, from.toLatin1().constData());
    start->setFocus();
    QTest::keyClick(start, Qt::Key(key));
    QTRY_VERIFY(dialog.busy());
    // The fields are disabled during a search and a disabled widget cannot keep the focus. It
    // moves to the cancel button, and the dialog has to remember the starting widget to give it
    // back afterwards.
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(dialog, "cancel"));
    QVERIFY(waitIdle(dialog));
    QCOMPARE(QApplication::focusWidget(), start);
    QVERIFY(dialog.isVisible());
    auto* problem = child<QLabel>(dialog, "problem");
    QVERIFY(problem->isVisible());
    // With the Notification role, assistive technology can treat the label as a message and not as
    // plain text; its name must be the very text that is shown.
    QCOMPARE(QAccessible::queryAccessibleInterface(problem)->role(), QAccessible::Notification);
    QCOMPARE(QAccessible::queryAccessibleInterface(problem)->text(QAccessible::Name),
             problem->text());
    // Enter once more searches again; it never closes the dialog.
    if (key != Qt::Key_Space) {
        QTest::keyClick(start, Qt::Key(key));
        QVERIFY(waitIdle(dialog));
        QVERIFY(dialog.isVisible());
    }
    // mnemonic() is empty for a text without a marked letter; "(&S)" in a text gives Alt+S. Labels
    // without a buddy are skipped, since an access key on them would lead nowhere.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy())
            QVERIFY2(!QKeySequence::mnemonic(label->text()).isEmpty(), qPrintable(label->text()));
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        QVERIFY2(!QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->text()));
    for (const char* list : {"accountList", "calendarList"})
        QVERIFY(!QAccessible::queryAccessibleInterface(child<QListWidget>(dialog, list))
                     ->text(QAccessible::Name)
                     .isEmpty());
}

void AccountsTest::refusals() {
    QFETCH(int, exitStatus);
    QFETCH(QString, err);
    QFETCH(QString, shown);
    FakeSync fake;
    fake.reply("accounts", 0, "[]");
    fake.reply("discover", exitStatus, {}, err);
    SyncRunner runner(fake.program(), quickTiming());
    AccountsDialog dialog(runner);
    dialog.show();
    QVERIFY(waitIdle(dialog));
    fillIn(dialog, "https://dav.example.com/", "pw");
    QTest::mouseClick(child<QPushButton>(dialog, "findCalendars"), Qt::LeftButton);
    QVERIFY(waitIdle(dialog));
    auto* problem = child<QLabel>(dialog, "problem");
    QVERIFY(problem->isVisible());
    // Only the beginning is compared, so the dialog may add to the message.
    QVERIFY2(problem->text().startsWith(shown), qPrintable(problem->text()));
    QCOMPARE(child<QListWidget>(dialog, "calendarList")->count(), 0);
    QVERIFY(!child<QPushButton>(dialog, "addAccount")->isEnabled());
    // Nothing in the dialog goes on past the refusal.
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // The words stand for ignore, continue and trust. findChildren also returns hidden
        // buttons, so one that is merely not shown at the moment would be caught too.
        QVERIFY2(!button->text().contains("忽略") && !button->text().contains("继续") &&
                     !button->text().contains("信任"),
                 qPrintable(button->text()));
    }
    QCOMPARE(fake.callsOf("add-account").size(), 0);
}

void AccountsTest::searchCancelled() {
    FakeSync fake;
    fake.reply("accounts", 0, "[]");
    fake.reply("discover", 0, kDiscovery, {}, 30);
    SyncRunner runner(fake.program(), quickTiming());
    AccountsDialog dialog(runner);
    dialog.show();
    QVERIFY(waitIdle(dialog));
    fillIn(dialog, "https://dav.example.com/", "pw");
    QTest::mouseClick(child<QPushButton>(dialog, "findCalendars"), Qt::LeftButton);
    // The cancel has to meet a running process. Once the call is recorded the process has started,
    // and its pid can be read from the record below.
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("discover").size() == 1; }, 10'000));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(child<QPushButton>(dialog, "cancel"), Qt::LeftButton);
    QVERIFY(waitIdle(dialog));
    // The reply would take 30 seconds, so less than 2 shows that cancelling does not wait for it.
    QVERIFY2(clock.elapsed() < 2'000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(child<QLabel>(dialog, "problem")->text(), "已取消查找。");
    QCOMPARE(child<QListWidget>(dialog, "calendarList")->count(), 0);
    QVERIFY(child<QPushButton>(dialog, "findCalendars")->isEnabled());
    // The search's process is gone, not left to run out its 30 seconds.
    const auto pid = pid_t(fake.callsOf("discover")[0].pid);
    // Signal 0 sends nothing and only tests whether the process exists. A child that has ended but
    // has not been waited for still counts as existing, so the runner must also collect it.
    QVERIFY(QTest::qWaitFor([&] { return ::kill(pid, 0) != 0; }, 2'000));
}

void AccountsTest::removalConfirmed() {
    FakeSync fake;
    // The third argument is the time of the last sync and the fourth its error. a1 has only the
    // time and a2 only the error, which gives the two wordings checked below.
    fake.reply("accounts", 0,
               accountsJson({accountJson("a1", false, "2026-01-02T09:30:00", ""),
                             accountJson("a2", false, "", "无法连接服务器")}));
    SyncRunner runner(fake.program(), quickTiming());
    AccountsDialog dialog(runner);
    QStringList asked;
    bool answer = false;
    // Stands in for the question box, which would wait for a user. The lambda holds answer by
    // reference, so setting it to true later changes the reply to the next click.
    dialog.setConfirm([&](QWidget*, const QString& question) {
        asked << question;
        return answer;
    });
    dialog.show();
    QVERIFY(waitIdle(dialog));
    auto* list = child<QListWidget>(dialog, "accountList");
    QCOMPARE(list->count(), 2);
    QVERIFY(list->item(0)->text().startsWith("user-a1 — https://dav.example.com/a1/\n上次同步："));
    QVERIFY(list->item(1)->text().endsWith("\n同步失败：无法连接服务器"));
    auto* remove = child<QPushButton>(dialog, "removeAccount");
    QVERIFY(!remove->isEnabled());
    list->setCurrentRow(1);
    QVERIFY(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains("user-a2"));
    QVERIFY(waitIdle(dialog));
    // The refused question must start nothing at all. The same click is repeated with consent
    // below, so only the answer differs between the two.
    QCOMPARE(fake.callsOf("remove-account").size(), 0);
    answer = true;
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(waitIdle(dialog));
    // One listing comes from opening the dialog, a second must follow the removal. The fake still
    // reports both accounts, so the number of calls is checked and not the list.
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("accounts").size() >= 2; }, 10'000));
    QCOMPARE(fake.callsOf("remove-account").size(), 1);
    // The account is named by its id, although the question shows the user name.
    QCOMPARE(fake.callsOf("remove-account")[0].args, (QStringList{"remove-account", "a2"}));
}

void AccountsTest::accountWithoutKeyring() {
    FakeSync fake;
    fake.reply("accounts", 0, "[]");
    fake.reply("discover", 0, kDiscovery);
    // Status 4 comes with an id on standard output as well as an error: the account exists, but
    // its password could not be stored. The dialog must go on as after a success and also show the
    // problem.
    fake.reply("add-account", 4, "a9\n", "没有可用的密钥环");
    fake.reply("sync", 0, "同步完成：上传 0，下载 0，删除 0，冲突 0");
    SyncRunner runner(fake.program(), quickTiming());
    // Set up before anything runs, so that no request for a password can slip by unseen.
    QSignalSpy asked(&runner, &SyncRunner::passwordNeeded);
    AccountsDialog dialog(runner);
    dialog.show();
    QVERIFY(waitIdle(dialog));
    fillIn(dialog, "https://dav.example.com/", "pw9");
    QTest::mouseClick(child<QPushButton>(dialog, "findCalendars"), Qt::LeftButton);
    QVERIFY(waitIdle(dialog));
    // From now on the executable lists the account as one whose password it lacks.
    fake.reply("accounts", 0, accountsJson({accountJson("a9", true)}));
    QTest::mouseClick(child<QPushButton>(dialog, "addAccount"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
    QCOMPARE(fake.callsOf("sync")[0].args, (QStringList{"sync", "--password-stdin"}));
    // One line per account: the id, a tab, the password, a newline. The password is the one typed
    // for the search, handed on by the dialog because the executable could not keep it.
    QCOMPARE(fake.callsOf("sync")[0].stdinText, "a9\tpw9\n");
    QCOMPARE(asked.size(), 0); // the dialog already had it
    QVERIFY(child<QLabel>(dialog, "problem")->text().contains("密钥环"));
}

void AccountsTest::mainWindowAsksPasswordAndShowsStatus() {
    const QString secret = QStringLiteral("s3cret-密码");
    FakeSync fake;
    fake.reply("accounts", 0, accountsJson({accountJson("a1", true)}));
    fake.reply("sync", 0, "同步完成：上传 1，下载 0，删除 0，冲突 0");
    QTemporaryDir settingsDir;
    const QString settingsPath = settingsDir.filePath("Calendar.conf");
    {
        // The inner block destroys the window and the services before the settings file is read
        // below, so what QSettings still held back has been written by then.
        frmMain::Services services;
        services.clock = std::make_shared<FixedClock>(QDate::currentDate());
        services.fonts = std::make_shared<NoFonts>();
        services.settings = std::make_shared<QSettings>(settingsPath, QSettings::IniFormat);
        services.syncProgram = fake.program();
        frmMain window(services);
        window.Load();
        QVERIFY(QTest::qWaitFor([&] { return window.fontsStopped(); }, 10'000));
        // Taken after start-up, as the text of the day alone; the status line must later be added
        // behind it and leave this part unchanged.
        const QString before = window.info()->Text1()->toPlainText();
        QVERIFY(!before.contains("同步"));

        // a1 is listed without a password, so the prompt has to come first: the sync starts only
        // after it is accepted.
        window.syncRunner()->syncNow();
        QInputDialog* prompt = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                prompt = window.findChild<QInputDialog*>("syncPassword");
                return prompt && prompt->isVisible();
            },
            10'000));
        QCOMPARE(prompt->textEchoMode(), QLineEdit::Password);
        QVERIFY(prompt->labelText().contains("user-a1"));
        prompt->setTextValue(secret);
        prompt->accept();
        QVERIFY(QTest::qWaitFor([&] { return fake.callsOf("sync").size() == 1; }, 10'000));
        QCOMPARE(fake.callsOf("sync")[0].stdinText, "a1\t" + secret + "\n");
        // The status line ends the day information, after the day's own text.
        QVERIFY(QTest::qWaitFor(
            [&] { return window.info()->Text1()->toPlainText().contains("上次同步：今天 "); },
            10'000));
        QVERIFY(window.info()->Text1()->toPlainText().startsWith(before));
        // A later status line leaves the text where the reader scrolled it.
        QScrollBar* scroll = window.info()->Text1()->verticalScrollBar();
        // Without something to scroll the position would be 0 before and after, and the check
        // would prove nothing. Half way down, a jump to either end is noticed.
        QVERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum() / 2);
        const int position = scroll->value();
        fake.reply("sync", 1, {}, "无法连接服务器 127.0.0.1");
        // The test answers no second prompt, so this run has to get by with the password given
        // before.
        window.syncRunner()->syncNow();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return window.info()->Text1()->toPlainText().endsWith(
                    "同步失败：无法连接服务器 127.0.0.1");
            },
            10'000));
        QCOMPARE(scroll->value(), position);
        // The settings are written (the information window hidden and shown again).
        window.findChild<QPushButton*>("Command2")->click();
        window.findChild<QPushButton*>("Command2")->click();

        auto* item = window.findChild<QAction*>("mnuAgendaAccounts");
        QVERIFY(item && item->isEnabled());
        QCOMPARE(item->text(), "同步账户(&S)…");
        item->trigger();
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto* dialog = window.findChild<AccountsDialog*>();
                return dialog && dialog->isVisible();
            },
            5'000));
    }
    QFile settings(settingsPath);
    // The file must exist and open, otherwise the search for the secret would pass on empty data.
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(!settings.readAll().contains(secret.toUtf8()));
    for (const FakeSyncCall& call : fake.calls())
        QVERIFY(!call.args.join(' ').contains(secret));
}

// Makes the QApplication that widgets need and runs the tests. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(AccountsTest)
#include "accounts_test.moc"
