// The date dialog driven from the keyboard as a user drives it, on the offscreen platform:
// opened with Ctrl+G from either window, a Gregorian entry, lunar entries in leap months,
// the day list of a 29-day month, and entries outside the range refused with the range
// named while the main window stays as it was; what a screen reader is told of it.
#include "ui/main/DateMoves.h"
#include "ui/main/FontSource.h"
#include "ui/main/GoToDateDialog.h"
#include "ui/main/MonthPainter.h"
#include "ui/main/PictureBox.h"
#include "ui/main/SpokenControls.h"
#include "ui/main/frmMain.h"
#include "ui/model/Clock.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

class NoFonts final : public FontSource {
public:
    int count() const override { return 0; }
    QString name(int) const override { return {}; }
    bool writesSimplifiedChinese(const QString&) const override { return true; }
};

const QDate kToday(2024, 2, 14);
const QString kTodayTitle = QStringLiteral("2024年2月14日 星期三  甲辰(龙) 正月初五");

std::unique_ptr<frmMain> startProgram() {
    frmMain::Services services;
    services.clock = std::make_shared<FixedClock>(kToday);
    services.fonts = std::make_shared<NoFonts>();
    services.webAddresses = frmMain::WebAddresses{};
    auto window = std::make_unique<frmMain>(services);
    window->Load();
    if (!QTest::qWaitFor([&] { return window->fontsStopped(); }, 10000))
        qFatal("the font listing did not end");
    if (!QTest::qWaitForWindowActive(window.get()))
        qFatal("the main window did not become active");
    return window;
}

QString title(const frmMain& window) {
    return window.findChild<QLabel*>(QStringLiteral("Label1"))->text();
}

QString stateText(const frmMain& window) {
    const DateState s = window.dateState();
    return QStringLiteral("%1-%2-%3").arg(s.iYear).arg(s.iMonth).arg(s.iDay);
}

QString focusedName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

// Keys go where the keyboard focus is, as a user's would.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus, "no widget has the keyboard focus");
    QTest::keyClick(focus, Qt::Key(key), modifiers);
}
void type(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus, "no widget has the keyboard focus");
    QTest::keyClicks(focus, text);
}

// Ctrl+G on the main window's grid; the dialog once shown with the focus in it, else null.
GoToDateDialog* openDialog(frmMain& window) {
    QTest::keyClick(window.grid(), Qt::Key_G, Qt::ControlModifier);
    GoToDateDialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        dialog = window.findChild<GoToDateDialog*>(QStringLiteral("frmGoTo"));
        return dialog && dialog->isVisible() && QApplication::activeWindow() == dialog;
    });
    return shown ? dialog : nullptr;
}

template <typename T> T* part(const GoToDateDialog* dialog, const char* name) {
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no %s in the dialog", name);
    return child;
}

// The line below the entries as it shows: the counterpart, or why the window cannot go
// there (once the entry has settled).
QString counterpart(const GoToDateDialog* dialog) {
    for (const char* line : {"lblCounterpart", "lblRefusal"})
        if (part<QLabel>(dialog, line)->isVisible())
            return part<QLabel>(dialog, line)->text();
    return {};
}

// What the dialog last told screen readers by itself, while its notification shows.
QString told(const GoToDateDialog* dialog) {
    auto* notice = dialog->findChild<QWidget*>(QStringLiteral("announcement"),
                                               Qt::FindDirectChildrenOnly);
    if (!notice || !notice->isVisible())
        return {};
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(notice);
    return iface && iface->role() == QAccessible::Notification ? iface->text(QAccessible::Name)
                                                                : QString();
}

// From the dialog as it opens: the lunar way in by its access key, then the year typed.
void enterLunarYear(const QString& year) {
    press(Qt::Key_L, Qt::AltModifier);
    QCOMPARE(focusedName(), QStringLiteral("optLunar"));
    press(Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("spnLunarYear"));
    type(year);
}

// The dialog closed and the main window active again, as a window manager makes it (the
// offscreen platform does not by itself).
bool dialogGone(frmMain& window) {
    if (!QTest::qWaitFor(
            [&] { return !window.findChild<GoToDateDialog*>(QStringLiteral("frmGoTo")); }))
        return false;
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace

class GoToTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void gregorianEntry();
    void lunarEntry_data();
    void lunarEntry();
    void thirtiethOnlyInA30DayMonth();
    void outsideTheRangeIsRefused_data();
    void outsideTheRangeIsRefused();
    void reachedFromTheMenuTheTodayPictureAndTheInformationWindow();
    void theYearIsSelectedWhenTheDialogGetsTheKeysBack();
    void aChangeIsToldOnceItSettles_data();
    void aChangeIsToldOnceItSettles();
    void theListsAreNamedByTheirLabelsAndReachedByTheirKeys_data();
    void theListsAreNamedByTheirLabelsAndReachedByTheirKeys();
    void theRefusalIsToldInTheThemesErrorColour_data();
    void theRefusalIsToldInTheThemesErrorColour();
    void theMonthToPickFromExistsOnlyWhileOpen();
};

void GoToTest::gregorianEntry() {
    auto window = startProgram();
    GoToDateDialog* dialog = openDialog(*window);
    QVERIFY(dialog);
    QCOMPARE(focusedName(), QStringLiteral("dtpSolar"));
    QCOMPARE(part<QDateEdit>(dialog, "dtpSolar")->date(), kToday);
    QCOMPARE(counterpart(dialog), QStringLiteral("农历 甲辰(龙)年 正月初五 星期三"));
    QVERIFY(part<QRadioButton>(dialog, "optSolar")->isChecked());

    // Year, month and day typed one after another: the entry moves on once a number is
    // complete.
    type(QStringLiteral("2031"));
    QCOMPARE(part<QDateEdit>(dialog, "dtpSolar")->date(), QDate(2031, 2, 14));
    QCOMPARE(counterpart(dialog), QStringLiteral("农历 辛亥(猪)年 正月廿三 星期五"));
    type(QStringLiteral("10"));
    type(QStringLiteral("1"));
    QCOMPARE(part<QDateEdit>(dialog, "dtpSolar")->date(), QDate(2031, 10, 1));
    QCOMPARE(counterpart(dialog), QStringLiteral("农历 辛亥(猪)年 八月十五 星期三"));
    // The lunar entry follows with the same day.
    QCOMPARE(part<QSpinBox>(dialog, "spnLunarYear")->value(), 2031);
    QCOMPARE(part<QComboBox>(dialog, "cboLunarMonth")->currentText(), QStringLiteral("八月"));
    QCOMPARE(part<QComboBox>(dialog, "cboLunarDay")->currentText(), QStringLiteral("十五"));

    press(Qt::Key_Return);
    QVERIFY(dialogGone(*window));
    QCOMPARE(stateText(*window), QStringLiteral("2031-10-1"));
    QCOMPARE(window->model().year(), 2031);
    QCOMPARE(window->model().month(), 10);
    QCOMPARE(title(*window), QStringLiteral("2031年10月1日 星期三  辛亥(猪) 八月十五"));
    // The keys are the grid's again.
    QTRY_COMPARE(focusedName(), QStringLiteral("picMain"));
    press(Qt::Key_Right);
    QCOMPARE(stateText(*window), QStringLiteral("2031-10-2"));
}

void GoToTest::lunarEntry_data() {
    QTest::addColumn<QString>("year");
    QTest::addColumn<QList<int>>("monthKeys");
    QTest::addColumn<QList<int>>("dayKeys");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("counterpart");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("title");
    // From 正月初五, the day the dialog opens on.
    QTest::newRow("2023 闰二月十五") << "2023" << QList<int>{Qt::Key_Down, Qt::Key_Down}
                                     << QList<int>(10, Qt::Key_Down) << "闰二月"
                                     << "十五"
                                     << "公历 2023年4月5日 星期三"
                                     << "2023-4-5"
                                     << "2023年4月5日 星期三  癸卯(兔) 闰二月十五";
    QTest::newRow("2033 闰十一月初一")
        << "2033" << QList<int>{Qt::Key_End, Qt::Key_Up} << QList<int>{Qt::Key_Home} << "闰冬月"
        << "初一"
        << "公历 2033年12月22日 星期四"
        << "2033-12-22"
        << "2033年12月22日 星期四  癸丑(牛) 闰冬月初一";
}

void GoToTest::lunarEntry() {
    QFETCH(QString, year);
    QFETCH(QList<int>, monthKeys);
    QFETCH(QList<int>, dayKeys);
    auto window = startProgram();
    GoToDateDialog* dialog = openDialog(*window);
    QVERIFY(dialog);
    enterLunarYear(year);
    QVERIFY(part<QRadioButton>(dialog, "optLunar")->isChecked());
    press(Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("cboLunarMonth"));
    for (int key : monthKeys)
        press(key);
    press(Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("cboLunarDay"));
    for (int key : dayKeys)
        press(key);
    QTEST(part<QComboBox>(dialog, "cboLunarMonth")->currentText(), "month");
    QTEST(part<QComboBox>(dialog, "cboLunarDay")->currentText(), "day");
    QTEST(counterpart(dialog), "counterpart");
    QFETCH(QString, state);
    QCOMPARE(part<QDateEdit>(dialog, "dtpSolar")->date(), QDate::fromString(state, "yyyy-M-d"));

    press(Qt::Key_Return);
    QVERIFY(dialogGone(*window));
    QCOMPARE(stateText(*window), state);
    QTEST(title(*window), "title");

    // The next time the dialog offers the lunar way first, on the day now selected.
    dialog = openDialog(*window);
    QVERIFY(dialog);
    QCOMPARE(focusedName(), QStringLiteral("spnLunarYear"));
    QTEST(part<QComboBox>(dialog, "cboLunarMonth")->currentText(), "month");
    press(Qt::Key_Escape);
    QVERIFY(dialogGone(*window));
    QTEST(stateText(*window), "state");
}

// 2023's 二月 has 30 days, its 闰二月 29: the day list follows the month, and the 30th
// chosen in 二月 comes back when 二月 does.
void GoToTest::thirtiethOnlyInA30DayMonth() {
    auto window = startProgram();
    GoToDateDialog* dialog = openDialog(*window);
    QVERIFY(dialog);
    enterLunarYear(QStringLiteral("2023"));
    auto* months = part<QComboBox>(dialog, "cboLunarMonth");
    auto* days = part<QComboBox>(dialog, "cboLunarDay");
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    QCOMPARE(months->currentText(), QStringLiteral("二月"));
    QCOMPARE(days->count(), 30);
    press(Qt::Key_Tab);
    press(Qt::Key_End);
    QCOMPARE(days->currentText(), QStringLiteral("三十"));
    QCOMPARE(counterpart(dialog), QStringLiteral("公历 2023年3月21日 星期二"));

    press(Qt::Key_Tab, Qt::ShiftModifier);
    press(Qt::Key_Down);
    QCOMPARE(months->currentText(), QStringLiteral("闰二月"));
    QCOMPARE(days->count(), 29);
    QCOMPARE(days->findText(QStringLiteral("三十")), -1);
    QCOMPARE(days->itemText(days->count() - 1), QStringLiteral("廿九"));
    QCOMPARE(days->currentText(), QStringLiteral("廿九"));
    QCOMPARE(counterpart(dialog), QStringLiteral("公历 2023年4月19日 星期三"));

    press(Qt::Key_Up);
    QCOMPARE(months->currentText(), QStringLiteral("二月"));
    QCOMPARE(days->currentText(), QStringLiteral("三十"));
    press(Qt::Key_Escape);
    QVERIFY(dialogGone(*window));
    QCOMPARE(stateText(*window), QStringLiteral("2024-2-14"));
}

void GoToTest::outsideTheRangeIsRefused_data() {
    QTest::addColumn<bool>("lunar");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QList<int>>("keys"); // after the year: to the month list, then on
    QTest::newRow("Gregorian 1850") << false << "1850" << QList<int>{};
    QTest::newRow("Gregorian 2150") << false << "2150" << QList<int>{};
    QTest::newRow("lunar 1850") << true << "1850" << QList<int>{};
    QTest::newRow("lunar 2150") << true << "2150" << QList<int>{};
    // A lunar day that exists, 1900-01-31, before the first day the window shows.
    QTest::newRow("lunar 1900 正月初一")
        << true << "1900" << QList<int>{Qt::Key_Tab, Qt::Key_Home, Qt::Key_Tab, Qt::Key_Home};
}

void GoToTest::outsideTheRangeIsRefused() {
    QFETCH(bool, lunar);
    QFETCH(QString, year);
    QFETCH(QList<int>, keys);
    auto window = startProgram();
    const QString infoText = window->info()->text();
    GoToDateDialog* dialog = openDialog(*window);
    QVERIFY(dialog);
    // Counted once the dialog is open: Ctrl on the grid redraws, as any key does.
    const int drawings = window->grid()->drawingCount();
    if (lunar)
        enterLunarYear(year);
    else
        type(year);
    for (int key : keys)
        press(key);
    // The range as the window holds it, from its own limits.
    const QString first = QStringLiteral("%1年1月1日").arg(kFirstTableYear);
    const QString last = QStringLiteral("%1年12月31日").arg(kLastTableYear);
    QTRY_VERIFY2(counterpart(dialog).contains(first) && counterpart(dialog).contains(last),
                 qPrintable(counterpart(dialog)));

    press(Qt::Key_Return);
    QMessageBox* box = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        box = dialog->findChild<QMessageBox*>(QStringLiteral("goToRefused"));
        return box && box->isVisible();
    }));
    QVERIFY2(box->text().contains(first) && box->text().contains(last), qPrintable(box->text()));
    QVERIFY(dialog->isVisible());
    QCOMPARE(stateText(*window), QStringLiteral("2024-2-14"));

    // The message goes with Enter, the dialog with Escape; the window is as it was.
    QTRY_VERIFY(QApplication::activeWindow() == box);
    press(Qt::Key_Return);
    QTRY_VERIFY(!dialog->findChild<QMessageBox*>(QStringLiteral("goToRefused")));
    // (The offscreen platform does not make the dialog active again, as a window manager
    // does: the key goes to it directly.)
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialogGone(*window));
    QCOMPARE(stateText(*window), QStringLiteral("2024-2-14"));
    QCOMPARE(title(*window), kTodayTitle);
    QCOMPARE(window->info()->text(), infoText);
    QCOMPARE(window->grid()->drawingCount(), drawings);
}

void GoToTest::reachedFromTheMenuTheTodayPictureAndTheInformationWindow() {
    auto window = startProgram();
    auto* item = window->findChild<QAction*>(QStringLiteral("mnuCalendarGoTo"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("转到日期(&G)…"));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));

    QLabel* todayPicture = nullptr;
    for (QLabel* image : window->findChildren<QLabel*>(QStringLiteral("Image2")))
        if (image->property("index").toInt() == int(Move::Today))
            todayPicture = image;
    QVERIFY(todayPicture);
    QCOMPARE(todayPicture->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(todayPicture->actions().contains(item));

    // Asked again while open, the one dialog stays.
    item->trigger();
    item->trigger();
    QCOMPARE(window->findChildren<GoToDateDialog*>().size(), 1);
    window->findChild<GoToDateDialog*>()->reject();
    QVERIFY(dialogGone(*window));

    window->info()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window->info()));
    QTest::keyClick(window->info(), Qt::Key_G, Qt::ControlModifier);
    QTRY_VERIFY(window->findChild<GoToDateDialog*>(QStringLiteral("frmGoTo")));
}

// However the dialog gets the keys back (the window manager activating it again, the
// main window clicked meanwhile), the year is selected and typing replaces it: with the
// cursor left before the year and nothing selected, "2088" would go nowhere.
void GoToTest::theYearIsSelectedWhenTheDialogGetsTheKeysBack() {
    auto window = startProgram();
    GoToDateDialog* dialog = openDialog(*window);
    QVERIFY(dialog);
    auto* solar = part<QDateEdit>(dialog, "dtpSolar");
    for (const char* step : {"at once", "after the main window took the keys"}) {
        if (QByteArray(step) != "at once") {
            solar->setSelectedSection(QDateTimeEdit::NoSection); // the cursor before the year
            window->activateWindow();
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
            QCOMPARE(focusedName(), QStringLiteral("dtpSolar"));
        }
        QTRY_COMPARE(solar->currentSection(), QDateTimeEdit::YearSection);
        QTRY_VERIFY2(solar->sectionText(QDateTimeEdit::YearSection) == solar->findChild<QLineEdit*>()->selectedText(),
                     step);
        type(QStringLiteral("2088"));
        QVERIFY2(solar->date().year() == 2088, step);
        solar->setDate(kToday);
    }
    // The lunar year too, once it is the way in.
    press(Qt::Key_L, Qt::AltModifier);
    press(Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("spnLunarYear"));
    auto* lunarYear = part<QSpinBox>(dialog, "spnLunarYear");
    lunarYear->findChild<QLineEdit*>()->deselect();
    window->activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
    QTRY_COMPARE(lunarYear->findChild<QLineEdit*>()->selectedText(), QStringLiteral("2024"));
    type(QStringLiteral("2066"));
    QCOMPARE(lunarYear->value(), 2066);
}

void GoToTest::aChangeIsToldOnceItSettles_data() {
    QTest::addColumn<bool>("lunar");
    QTest::addColumn<QString>("keys"); // typed one at a time, quicker than the entry settles
    QTest::addColumn<QList<int>>("then");
    QTest::addColumn<QString>("said");
    QTest::newRow("Up in the year")
        << false << "" << QList<int>{Qt::Key_Up}
        << "公历 2025年2月14日，农历 乙巳(蛇)年 正月十七 星期五";
    QTest::newRow("a year typed") << false << "2031" << QList<int>{}
                                  << "公历 2031年2月14日，农历 辛亥(猪)年 正月廿三 星期五";
    // The year passes through 2, 20 and 202, outside the tables, on its way.
    QTest::newRow("a lunar year typed, then its leap month")
        << true << "2023" << QList<int>{Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down}
        << "农历 2023年闰二月初五，公历 2023年3月26日 星期日";
}

// The new day is told once the entry rests, not at every key on the way there.
void GoToTest::aChangeIsToldOnceItSettles() {
    QFETCH(bool, lunar);
    QFETCH(QString, keys);
    QFETCH(QList<int>, then);
    QFETCH(QString, said);
    auto window = startProgram();
    GoToDateDialog* dialog = openDialog(*window);
    QVERIFY(dialog);
    if (lunar) {
        press(Qt::Key_L, Qt::AltModifier);
        press(Qt::Key_Tab);
    }
    const int quick = GoToDateDialog::kSettleMs / 3;
    QTest::qWait(GoToDateDialog::kSettleMs * 2); // the dialog's opening told nothing
    QCOMPARE(told(dialog), QString());
    for (QChar digit : keys) {
        type(digit);
        QTest::qWait(quick);
        QCOMPARE(told(dialog), QString());
    }
    for (int key : then) {
        press(key);
        QTest::qWait(quick);
        QVERIFY2(told(dialog) != said, "told before the entry settled");
    }
    QTRY_COMPARE(told(dialog), said);
    // Once: nothing more while the entry rests.
    dialog->findChild<QWidget*>(QStringLiteral("announcement"))->hide();
    QTest::qWait(GoToDateDialog::kSettleMs * 2);
    QCOMPARE(told(dialog), QString());
    press(Qt::Key_Escape);
    QVERIFY(dialogGone(*window));
}

void GoToTest::theListsAreNamedByTheirLabelsAndReachedByTheirKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameAfterDown");
    QTest::newRow("month") << int(Qt::Key_M) << "cboLunarMonth"
                           << "lblLunarMonth"
                           << "月 正月"
                           << "月 二月";
    QTest::newRow("day") << int(Qt::Key_D) << "cboLunarDay"
                         << "lblLunarDay"
                         << "日 初五"
                         << "日 初六";
}

// Each list is heard with its label and its value, is labelled by its label, and its
// label's access key takes the keys there and makes the lunar calendar the way in.
void GoToTest::theListsAreNamedByTheirLabelsAndReachedByTheirKeys() {
    QFETCH(int, key);
    QFETCH(QString, list);
    QFETCH(QString, label);
    auto window = startProgram();
    GoToDateDialog* dialog = openDialog(*window);
    QVERIFY(dialog);
    auto* box = dialog->findChild<ChoiceBox*>(list);
    QVERIFY(box);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(iface->role(), QAccessible::ComboBox);
    QTEST(iface->text(QAccessible::Name), "name");
    QStringList labelledBy;
    for (const auto& [other, relation] : iface->relations(QAccessible::Label))
        labelledBy << other->object()->objectName();
    QCOMPARE(labelledBy, QStringList{label});

    QVERIFY(part<QRadioButton>(dialog, "optSolar")->isChecked());
    press(key, Qt::AltModifier);
    QCOMPARE(focusedName(), list);
    QVERIFY(part<QRadioButton>(dialog, "optLunar")->isChecked());
    press(Qt::Key_Down);
    QTEST(iface->text(QAccessible::Name), "nameAfterDown");
    press(Qt::Key_Escape);
    QVERIFY(dialogGone(*window));
}

void GoToTest::theRefusalIsToldInTheThemesErrorColour_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// A refused entry shows why as a notification once the entry settles, in the theme's error
// colour; an accepted one puts the counterpart back in its place.
void GoToTest::theRefusalIsToldInTheThemesErrorColour() {
    QFETCH(bool, dark);
    auto window = startProgram();
    GoToDateDialog* dialog = openDialog(*window);
    QVERIFY(dialog);
    if (dark) {
        QPalette palette = dialog->palette();
        palette.setColor(QPalette::Window, QColor(30, 30, 30));
        palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
        dialog->setPalette(palette);
    }
    const QColor expected = (dark ? GridColours::dark : GridColours::light).errorText;
    type(QStringLiteral("2150"));
    auto* refusal = dialog->findChild<MessageLabel*>(QStringLiteral("lblRefusal"));
    QVERIFY(refusal);
    QTRY_VERIFY(refusal->isVisible());
    QVERIFY(!part<QLabel>(dialog, "lblCounterpart")->isVisible());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(refusal);
    QCOMPARE(iface->role(), QAccessible::Notification);
    QCOMPARE(iface->text(QAccessible::Name), refusal->text());
    QVERIFY(refusal->text().contains(QStringLiteral("%1年12月31日").arg(kLastTableYear)));
    // The colour it is drawn in.
    QImage shot(refusal->size(), QImage::Format_RGB32);
    refusal->render(&shot);
    bool found = false;
    for (int y = 0; y < shot.height() && !found; ++y)
        for (int x = 0; x < shot.width() && !found; ++x)
            found = shot.pixelColor(x, y) == expected;
    QVERIFY2(found, qPrintable(expected.name()));

    type(QStringLiteral("2030"));
    QTRY_VERIFY(!refusal->isVisible());
    QCOMPARE(counterpart(dialog), QStringLiteral("农历 庚戌(狗)年 正月十二 星期四"));
    press(Qt::Key_Escape);
    QVERIFY(dialogGone(*window));
}

// No calendar is made before the user asks for one (a hidden one would send screen readers
// focus events); Alt+Down opens the entry's month, Sunday first, and it is gone once a day
// is chosen or it is left with Escape.
void GoToTest::theMonthToPickFromExistsOnlyWhileOpen() {
    auto window = startProgram();
    GoToDateDialog* dialog = openDialog(*window);
    QVERIFY(dialog);
    QVERIFY(dialog->findChildren<QCalendarWidget*>().isEmpty());
    type(QStringLiteral("2031"));
    QVERIFY(dialog->findChildren<QCalendarWidget*>().isEmpty());

    press(Qt::Key_Down, Qt::AltModifier);
    auto* calendar = dialog->findChild<QCalendarWidget*>(QStringLiteral("calendarPopup"));
    QVERIFY(calendar);
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2031, 2, 14));
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
    press(Qt::Key_Escape);
    QTRY_VERIFY(dialog->findChildren<QCalendarWidget*>().isEmpty());
    QVERIFY(dialog->isVisible());
    // (The offscreen platform leaves no window active once a popup closes; a window
    // manager gives the keys back to the dialog, where they were.)
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(focusedName(), QStringLiteral("dtpSolar"));
    QCOMPARE(part<QDateEdit>(dialog, "dtpSolar")->date(), QDate(2031, 2, 14));

    press(Qt::Key_F4);
    QTRY_VERIFY(dialog->findChild<QCalendarWidget*>(QStringLiteral("calendarPopup")));
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    QTRY_VERIFY(dialog->findChildren<QCalendarWidget*>().isEmpty());
    QCOMPARE(part<QDateEdit>(dialog, "dtpSolar")->date(), QDate(2031, 2, 15));
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(focusedName(), QStringLiteral("dtpSolar"));
    QTRY_COMPARE(told(dialog), QStringLiteral("公历 2031年2月15日，农历 辛亥(猪)年 正月廿四 星期六"));
    press(Qt::Key_Escape);
    QVERIFY(dialogGone(*window));
}

QTEST_MAIN(GoToTest)
#include "goto_test.moc"
