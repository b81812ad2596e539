// The two windows driven as a user drives them, on the offscreen platform: start-up and
// the font list, keys, clicks, the toolbar and menus, enlarge, hide and show, docking,
// minimizing, closing, a system date outside the calendar's tables, midnight, the
// settings saved between runs, the web links and the screen's bounds; the keyboard alone
// (the menus' keys, Tab, the font box, the information window) and the wheel.
#include "ui/Design.h"
#include "ui/Twips.h"
#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/FontSource.h"
#include "ui/main/MainControls.h"
#include "ui/main/MonthPainter.h"
#include "ui/main/MonthPlan.h"
#include "ui/main/PictureBox.h"
#include "ui/main/UserSettings.h"
#include "ui/main/WebLinks.h"
#include "ui/main/WindowLayout.h"
#include "ui/main/frmMain.h"
#include "ui/model/Clock.h"
#include "ui/model/HolidaySource.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include <functional>
#include <memory>

namespace {
// The information box's text without the joiners that hold its list words together.
QString shownText(const QPlainTextEdit* box) {
    return box->toPlainText().remove(QChar(kWordJoiner));
}


// A font list of the test's own; `onName` runs as each name is taken. Every family of
// the list writes Chinese except those in `latinOnly`; one not in the list is not there.
class ListFonts final : public FontSource {
public:
    explicit ListFonts(QStringList names, QStringList latin = {})
        : names_(std::move(names)), latinOnly(std::move(latin)) {}
    int count() const override { return int(names_.size()); }
    QString name(int index) const override {
        if (onName)
            onName(index);
        return names_.value(index);
    }
    bool writesSimplifiedChinese(const QString& family) const override {
        return names_.contains(family) && !latinOnly.contains(family);
    }
    std::function<void(int)> onName;

private:
    QStringList names_;

public:
    QStringList latinOnly;
};

// Addresses the tests hand to the window in place of the build settings.
const QUrl kHomePage(QStringLiteral("https://calendar.example.org/"));
const QUrl kUpdate(QStringLiteral("https://calendar.example.org/download/"));

// A settings file of its own for each program, so no test sees another's choices.
struct SettingsFile {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Calendar.conf")); }
    std::shared_ptr<QSettings> open() const {
        return std::make_shared<QSettings>(path(), QSettings::IniFormat);
    }
};

struct Program {
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<ListFonts> fonts;
    std::shared_ptr<QList<QUrl>> opened = std::make_shared<QList<QUrl>>();
    std::shared_ptr<bool> openSucceeds = std::make_shared<bool>(true);
    std::shared_ptr<SettingsFile> settings = std::make_shared<SettingsFile>();
    std::unique_ptr<frmMain> window;
    std::optional<PairMode> mode; // default: the platform's (docked here)

    frmInfo* info() const { return window->info(); }
    PictureBox* grid() const { return window->grid(); }
    template <typename T> T* find(const QString& name) const {
        T* child = window->findChild<T*>(name);
        if (!child)
            qFatal("no child %s", qPrintable(name));
        return child;
    }
    QString title() const { return find<QLabel>("Label1")->text(); }
};

frmMain::Services servicesOf(const Program& p) {
    frmMain::Services services;
    services.clock = p.clock;
    services.fonts = p.fonts;
    auto opened = p.opened;
    auto succeeds = p.openSucceeds;
    services.openUrl = [opened, succeeds](const QUrl& url) {
        opened->append(url);
        return *succeeds;
    };
    services.settings = p.settings->open();
    services.webAddresses = frmMain::WebAddresses{kHomePage, kUpdate};
    services.pairMode = p.mode;
    return services;
}

// Builds the main window for a given today and font list; Load is left to the test.
Program makeProgram(QDate today, QStringList fonts = {}, std::optional<PairMode> mode = {}) {
    Program p;
    p.mode = mode;
    p.clock = std::make_shared<FixedClock>(today);
    p.fonts = std::make_shared<ListFonts>(std::move(fonts));
    p.window = std::make_unique<frmMain>(servicesOf(p));
    return p;
}

// Load, then the event loop until the font listing has ended (Load returns once it has
// begun); false when it does not end.
[[nodiscard]] bool loadAndListFonts(const Program& p) {
    p.window->Load();
    return QTest::qWaitFor([&p] { return p.window->fontsStopped(); }, 10000);
}

Program startedProgram(Program p) {
    if (!loadAndListFonts(p))
        qFatal("the font listing did not end");
    return p;
}

// The same program started again on the same settings file, as after a restart.
Program restartProgram(const Program& before) {
    Program p;
    p.clock = before.clock;
    p.fonts = before.fonts;
    p.settings = before.settings;
    p.window = std::make_unique<frmMain>(servicesOf(p));
    return startedProgram(std::move(p));
}

Program startProgram(QDate today, QStringList fonts = {}) {
    return startedProgram(makeProgram(today, std::move(fonts)));
}

QString dateText(const DateState& s) {
    return QStringLiteral("%1-%2-%3").arg(s.iYear).arg(s.iMonth).arg(s.iDay);
}

// Centre of the cell of a day of the shown month in the grid as last drawn; days before
// the 1st and after the last name the blank cells there.
QPoint cellCentre(const Program& p, int day) {
    const MonthModel& model = p.window->model();
    const int cell = model.firstColumn() + day - 1;
    return p.grid()->plan().geometry.cellRect(cell % 7, cell / 7).center();
}

// Remembers the grid's drawing, to tell later whether the grid was redrawn.
int markedDrawing = -1;
void mark(const Program& p) {
    markedDrawing = p.grid()->drawingCount();
}
bool marked(const Program& p) {
    return p.grid()->drawingCount() == markedDrawing;
}

QRect screenRect(const Program& p) {
    return p.window->screen()->availableGeometry();
}

} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        installSongtiSubstitutes(); // as the program does at start
        installChineseSansSubstitute();
    }

    void startUpShowsTodayCentredAndDocked();
    void fontListIsFilteredSortedAndSelectsTheGridFont();
    void fontListingShowsProgress();
    void choosingAFontRedrawsInItKeepingItsSize();
    void keys_data();
    void keys();
    void pageKeysMoveTheMonthOutsideTheGrid();
    void keysRedrawEvenWhenNothingMoves();
    void clicksOnDaysBlankCellsAndTheHeader();
    void toolbarAndMenuMoves_data();
    void toolbarAndMenuMoves();
    void enlargeAndRestore();
    void hideAndShowTheInformationWindow();
    void dockingFollowsMovesAndResizes();
    void infoStaysOnTheScreen();
    void neverSmallerThanAtStart();
    void minimizingHidesTheInformationWindow();
    void tabGoesRoundTheControls();
    void theUsersCloseHidesTheInformationWindow();
    void closeDuringTheFontListing();
    void closeDuringTheFontSelection();
    void aPopupOpenedAfterTheCloseDoesNotKeepTheProgram_data();
    void aPopupOpenedAfterTheCloseDoesNotKeepTheProgram();
    void systemDateOutsideTheTables_data();
    void systemDateOutsideTheTables();
    void webLinksMinimizeAndOpen();
    void webLinkTheDesktopCannotOpen();
    void webLinksWithoutAddressesAreDisabled_data();
    void aboutShowsVersionLicenceAndSources();
    void holidayUpdateFromTheMenu_data();
    void holidayUpdateFromTheMenu();
    void webLinksWithoutAddressesAreDisabled();
    void gridPixels_data();
    void gridPixels();
    void tooltipsListEveryFactOfTheCell();
    void dayInformationShowsTheAlmanac_data();
    void dayInformationShowsTheAlmanac();
    void hugeWindowStaysBounded();
    void midnightMovesToday_data();
    void midnightMovesToday();
    void aClockChangeIsSeenOnActivation();
    void noRepeatingTimerOnceSettled();
    void settingsSurviveARestart();
    void anUnavailableFontStaysChosen_data();
    void anUnavailableFontStaysChosen();
    void badSettingsGiveTheDefaults_data();
    void badSettingsGiveTheDefaults();
    void installedFontsListedOnceAndChineseOnly();
    void aFontChoiceGivesTheKeysBackToTheGrid();
    void theDefaultFontShowsTheFaceInUse();
    void chineseIsDrawnInTheSimplifiedFace();
    void separatorFitsOnOneLine();
    void largeSystemFonts_data();
    void largeSystemFonts();
    void sameDayTextIsNotSetAgain();
    void scrollBarLeftAloneWhenItsRangeStays();
    void scrollBarDrawnOnThisThreadAsTheStyleDrawsIt();
    void textRepaintsWhatChanged_data();
    void textRepaintsWhatChanged();
    void textReplacedLineByLine_data();
    void textReplacedLineByLine();
    void nextDayKeepsTheSharedRecords();
    void newFirstLinesLeaveTheCursorAtTheStart();
    void buttonsFromMaximizedRestoreFirst();
    void keysAndMenuItems_data();
    void keysAndMenuItems();
    void agendaShortcutsAreTheirOwn();
    void lateAltKeepsTheMenuOpen();
    void enlargeFromTheKeyboard();
    void closedFontChooserIgnoresStrayKeys_data();
    void closedFontChooserIgnoresStrayKeys();
    void fontChosenFromTheOpenList();
    void wheelOverTheGridMovesMonths();
    void keysReachTheInformationWindow();
    void readingKeysScrollTheInformationText();
    void listWordsAreHeldTogether_data();
    void listWordsAreHeldTogether();
    void listLinesWrapOnlyBetweenWords();
    void exitItemClosesTheProgram();
    void theInformationPaneWhereWindowsCannotBePlaced();
};

void WindowsTest::startUpShowsTodayCentredAndDocked() {
    Program p = makeProgram(QDate(2024, 2, 14));
    const QSize before = p.window->size();
    QVERIFY(loadAndListFonts(p));

    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-14"));
    const QString title = QStringLiteral("2024年2月14日 星期三  甲辰(龙) 正月初五");
    QCOMPARE(p.title(), title);
    QCOMPARE(p.find<QLabel>("Label2")->text(), title);
    QCOMPARE(p.window->windowTitle(), mainWindowCaption(title));

    const QString sep(35, u'=');
    const QString start = sep + QStringLiteral("\r\n日程信息 (2024年2月14日)\r\n") + sep +
                          QStringLiteral("\r\n年份：中华人民共和国成立七十五周年\r\n"
                                         "公历：2024年2月14日 星期三\r\n"
                                         "农历：甲辰(龙)年正月初五\r\n");
    QVERIFY(p.info()->text().startsWith(start));
    QVERIFY(p.info()->text().contains(QStringLiteral("假日安排：春节假期（休）")));
    QVERIFY(p.info()->isVisible());
    QVERIFY(p.window->isVisible());
    QCOMPARE(p.info()->windowTitle(), QStringLiteral("↓ 日程信息"));

    // The design client area at this DPI, grown just enough for three lines of the grid
    // font in every cell; the design size stays the minimum.
    const double dpi = p.window->logicalDpiX();
    const QSize design = Twips::toPixels(Design::mainClient, dpi);
    const QSize designPicture(Twips::toPixels(6855, dpi), Twips::toPixels(3405, dpi));
    const QSize growth =
        (minimumGridPicture(p.grid()->drawingFont(), p.grid()) - designPicture).expandedTo({0, 0});
    QVERIFY(growth.height() > 0); // the Chinese locale's CJK face needs more than the design
    QCOMPARE(p.window->centralWidget()->size(), design + growth);
    QCOMPARE(p.grid()->geometry(),
             QRect(QPoint(0, Twips::toPixels(1200, dpi)), designPicture + growth));
    QCOMPARE(p.grid()->defaultPictureSize(), designPicture + growth);
    QCOMPARE(p.window->minimumClientSize(), before - growth);
    QCOMPARE(p.window->minimumSize(), before - growth);

    // Centred as a pair, the information window against the right edge.
    const QRect mainFrame = p.window->frameGeometry();
    const QRect infoFrame = p.info()->frameGeometry();
    QCOMPARE(mainFrame.topLeft(),
             centredTopLeft(screenRect(p), mainFrame.size(), infoFrame.width(), false));
    QCOMPARE(infoFrame, dockedInfoFrame(mainFrame, infoFrame.width()));
    QCOMPARE(p.info()->width(), Twips::toPixels(Design::infoClient, dpi).width());
    QCOMPARE(infoFrame.height(), mainFrame.height());

    // The month moves' keys are shortcuts of their own, not text after a tab.
    QCOMPARE(p.find<QAction>("mnuCalendarLastMonth")->text(), QStringLiteral("上个月(&A)"));
    QCOMPARE(p.find<QAction>("mnuCalendarLastMonth")->shortcut(), QKeySequence(Qt::Key_PageUp));
    QCOMPARE(p.find<QAction>("mnuCalendarNextMonth")->text(), QStringLiteral("下个月(&E)"));
    QCOMPARE(p.find<QAction>("mnuCalendarNextMonth")->shortcut(), QKeySequence(Qt::Key_PageDown));
    QVERIFY(p.find<QAction>("mnuViewShowInfo")->isChecked());
    QVERIFY(!(p.window->windowFlags() & Qt::WindowMaximizeButtonHint));
    for (const char* name : {"mnuCalendar", "mnuView", "mnuCalendarLastYear", "mnuCalendarNextYear",
                             "访问官网", "版本更新", "picMain", "picToolbar", "Combo1", "Command1",
                             "Command2", "Image1", "Timer1"})
        QVERIFY2(p.window->findChild<QObject*>(QString::fromUtf8(name)), name);
    const QList<QLabel*> images = p.window->findChildren<QLabel*>("Image2");
    QCOMPARE(images.size(), 5);
    QStringList tips;
    for (QLabel* image : images) {
        QCOMPARE(image->pixmap().size(), QSize(16, 16));
        tips << image->toolTip();
    }
    QCOMPARE(tips, QStringList({"上一年", "上个月", "下个月", "下一年", "转到今天"}));
    // A move's tooltip is the name its menu item starts with.
    for (size_t i = 0; i < 4; ++i) {
        const char* items[] = {"mnuCalendarLastYear", "mnuCalendarLastMonth",
                               "mnuCalendarNextMonth", "mnuCalendarNextYear"};
        QVERIFY2(p.find<QAction>(items[i])->text().startsWith(tips[qsizetype(i)]), items[i]);
    }
    QCOMPARE(p.find<QLabel>("Image1")->pixmap().size(), QSize(48, 48));
    QCOMPARE(p.find<QPushButton>("Command1")->text(), QStringLiteral("↗"));
    QCOMPARE(p.find<QPushButton>("Command2")->text(), QStringLiteral("←"));
}

void WindowsTest::fontListIsFilteredSortedAndSelectsTheGridFont() {
    Program p = makeProgram(QDate(2024, 2, 14));
    const QString gridFont = p.grid()->FontName();
    // By name, by writing system, and each family once whatever its foundries.
    p.fonts = std::make_shared<ListFonts>(
        QStringList{"Zeta", "Webdings", gridFont, "alpha", "MS Gothic", "Beta Bold", "@Vertical",
                    "Arial Black", "beta", "Latin Only", "Zeta [urw]", "alpha [UKWN]",
                    "Standard Symbols PS [urw]"},
        QStringList{"Latin Only", "Standard Symbols PS [urw]"});
    p.window = std::make_unique<frmMain>(servicesOf(p));
    QVERIFY(loadAndListFonts(p));

    auto* combo = p.find<QComboBox>("Combo1");
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    QStringList expected{"Zeta", gridFont, "alpha", "beta"};
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(entries, expected);
    QVERIFY(combo->isEnabled());
    QCOMPARE(combo->currentText(), gridFont);
    QVERIFY(p.window->fontsStopped());
}

void WindowsTest::fontListingShowsProgress() {
    // Many quick fonts: the caption shows the first and the last, not every one.
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many << QStringLiteral("Face %1").arg(i, 3, 10, QLatin1Char('0'));
    Program p = makeProgram(QDate(2024, 2, 14), many);
    QStringList captions;
    connect(p.info(), &QWidget::windowTitleChanged, p.info(),
            [&captions](const QString& caption) { captions << caption; });
    bool disabledWhileListing = true;
    p.fonts->onName = [&](int) {
        disabledWhileListing &= !p.find<QComboBox>("Combo1")->isEnabled();
    };
    QVERIFY(loadAndListFonts(p));
    QCOMPARE(captions,
             QStringList({"↙ 正在处理字体……1/500", "↙ 正在处理字体……500/500", "↓ 日程信息"}));
    QVERIFY(disabledWhileListing);
    auto* combo = p.find<QComboBox>("Combo1");
    QCOMPARE(combo->count(), 500);
    // The grid font is not among them: nothing is selected.
    QCOMPARE(combo->currentIndex(), -1);
    QVERIFY(combo->isEnabled());

    // Slow fonts: the caption moves on at most every 50 ms, and events are served then.
    Program slow = makeProgram(QDate(2024, 2, 14), many.mid(0, 12));
    QList<qint64> shownAt;
    QElapsedTimer clock;
    clock.start();
    connect(slow.info(), &QWidget::windowTitleChanged, slow.info(), [&](const QString& caption) {
        if (caption.startsWith(QStringLiteral("↙")))
            shownAt << clock.elapsed();
    });
    slow.fonts->onName = [](int) { QTest::qSleep(20); };
    QVERIFY(loadAndListFonts(slow));
    QVERIFY2(shownAt.size() >= 4 && shownAt.size() < 12,
             qPrintable(QString::number(shownAt.size())));
    for (qsizetype i = 1; i + 1 < shownAt.size(); ++i)
        QVERIFY2(shownAt[i] - shownAt[i - 1] >= 50,
                 qPrintable(QString::number(shownAt[i] - shownAt[i - 1])));
    QCOMPARE(slow.info()->windowTitle(), QStringLiteral("↓ 日程信息"));
}

void WindowsTest::choosingAFontRedrawsInItKeepingItsSize() {
    const QString other = QStringLiteral("Noto Serif CJK SC");
    Program p = startProgram(QDate(2024, 2, 14), {other, "DejaVu Sans"});
    const qreal size = p.grid()->drawingFont().pointSizeF();
    auto* combo = p.find<QComboBox>("Combo1");
    mark(p);
    const int index = combo->findText(other);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    emit combo->activated(index); // what a user's pick raises
    QCOMPARE(p.grid()->FontName(), other);
    QCOMPARE(p.grid()->drawingFont().pointSizeF(), size);
    QVERIFY(!p.grid()->drawingFont().bold());
    QVERIFY(!marked(p));
}

void WindowsTest::keys_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("title");
    QTest::newRow("Right across the month") << QDate(2024, 1, 31) << int(Qt::Key_Right) << 0
                                            << "2024年2月1日 星期四  癸卯(兔) 腊月廿二";
    QTest::newRow("Shift+Down acts as Down")
        << QDate(2024, 1, 28) << int(Qt::Key_Down) << int(Qt::ShiftModifier)
        << "2024年2月1日 星期四  癸卯(兔) 腊月廿二";
    QTest::newRow("Left into a leap February")
        << QDate(2024, 3, 1) << int(Qt::Key_Left) << 0 << "2024年2月29日 星期四  甲辰(龙) 正月二十";
    QTest::newRow("Ctrl+Up") << QDate(2023, 3, 3) << int(Qt::Key_Up) << int(Qt::ControlModifier)
                             << "2023年2月28日 星期二  癸卯(兔) 二月初九";
    QTest::newRow("Page Down") << QDate(2024, 1, 31) << int(Qt::Key_PageDown) << 0
                               << "2024年2月1日 星期四  癸卯(兔) 腊月廿二";
    QTest::newRow("Page Up") << QDate(2024, 3, 15) << int(Qt::Key_PageUp) << 0
                             << "2024年2月1日 星期四  癸卯(兔) 腊月廿二";
}

void WindowsTest::keys() {
    QFETCH(QDate, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, title);
    Program p = startProgram(from);
    QTest::keyClick(p.grid(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(p.title(), title);
    QCOMPARE(p.window->windowTitle(), mainWindowCaption(title));
    // The title and its shadow each as large as the new text.
    for (const char* name : {"Label1", "Label2"})
        QCOMPARE(p.find<QLabel>(name)->size(), p.find<QLabel>(name)->sizeHint());
}

void WindowsTest::pageKeysMoveTheMonthOutsideTheGrid() {
    // The menu's shortcuts: with no control holding the keys, Page Down is the next month
    // and Page Up the previous one, once each.
    Program p = startProgram(QDate(2024, 1, 31));
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    p.grid()->clearFocus();
    QCOMPARE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(p.window.get(), Qt::Key_PageDown);
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-1"));
    QTest::keyClick(p.window.get(), Qt::Key_PageUp);
    QCOMPARE(dateText(p.window->dateState()), QString("2024-1-1"));
}

void WindowsTest::keysRedrawEvenWhenNothingMoves() {
    Program p = startProgram(QDate(2024, 7, 9));
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Shift, Qt::Key_F5}) {
        mark(p);
        QTest::keyClick(p.grid(), key);
        QVERIFY2(!marked(p), "the grid was not redrawn");
        QCOMPARE(dateText(p.window->dateState()), QString("2024-7-9"));
    }
}

void WindowsTest::clicksOnDaysBlankCellsAndTheHeader() {
    Program p = startProgram(QDate(2024, 2, 14));
    mark(p);
    QTest::mouseClick(p.grid(), Qt::LeftButton, {}, cellCentre(p, 20));
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-20"));
    QVERIFY(!marked(p));
    QVERIFY(p.title().startsWith(QStringLiteral("2024年2月20日 星期二")));

    // Any button; the blank cell before the 1st selects nothing but redraws.
    mark(p);
    QTest::mouseClick(p.grid(), Qt::RightButton, {}, cellCentre(p, -2));
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-20"));
    QVERIFY(!marked(p));
    mark(p);
    QTest::mouseClick(p.grid(), Qt::LeftButton, {}, cellCentre(p, 30));
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-20"));
    QVERIFY(!marked(p));

    // The header neither selects nor redraws.
    mark(p);
    QTest::mouseClick(p.grid(), Qt::LeftButton, {}, QPoint(cellCentre(p, 1).x(), 3));
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-20"));
    QVERIFY(marked(p));

    // Zones follow the drawn grid lines: a line belongs to the cell right of it, and the
    // last pixel column to the seventh column.
    const GridGeometry& g = p.grid()->plan().geometry;
    QTest::mouseClick(p.grid(), Qt::LeftButton, {}, QPoint(g.columnLine(5), cellCentre(p, 3).y()));
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-2"));
    QTest::mouseClick(p.grid(), Qt::LeftButton, {},
                      QPoint(g.columnLine(5) - 1, cellCentre(p, 3).y()));
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-1"));
    const int right = p.grid()->width() - 1;
    QTest::mouseClick(p.grid(), Qt::LeftButton, {}, QPoint(right, cellCentre(p, 3).y()));
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-3"));
    QTest::mouseClick(p.grid(), Qt::LeftButton, {}, QPoint(cellCentre(p, 10).x(), g.rowLine(1)));
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-10"));
    QTest::mouseClick(p.grid(), Qt::LeftButton, {},
                      QPoint(cellCentre(p, 10).x(), g.rowLine(1) - 1));
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-3"));
}

void WindowsTest::toolbarAndMenuMoves_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("expected");
    QTest::newRow("previous year") << 0 << "mnuCalendarLastYear"
                                   << "2023-2-1";
    QTest::newRow("previous month") << 1 << "mnuCalendarLastMonth"
                                    << "2024-1-1";
    QTest::newRow("next month") << 2 << "mnuCalendarNextMonth"
                                << "2024-3-1";
    QTest::newRow("next year") << 3 << "mnuCalendarNextYear"
                               << "2025-2-1";
    QTest::newRow("today") << 4 << ""
                           << "2024-2-14";
}

void WindowsTest::toolbarAndMenuMoves() {
    QFETCH(int, index);
    QFETCH(QString, menuItem);
    QFETCH(QString, expected);
    Program p = startProgram(QDate(2024, 2, 14));
    const QList<QLabel*> images = p.window->findChildren<QLabel*>("Image2");
    QLabel* image = nullptr;
    for (QLabel* candidate : images)
        if (candidate->property("index").toInt() == index)
            image = candidate;
    QVERIFY(image);

    p.window->showDate(2024, 2, 14);
    if (index == 4)
        p.window->showDate(1999, 9, 9);
    QTest::mouseClick(image, Qt::LeftButton);
    QCOMPARE(dateText(p.window->dateState()), expected);

    if (!menuItem.isEmpty()) {
        p.window->showDate(2024, 2, 14);
        p.find<QAction>(menuItem)->trigger();
        QCOMPARE(dateText(p.window->dateState()), expected);
    }
}

void WindowsTest::enlargeAndRestore() {
    Program p = startProgram(QDate(2024, 2, 14));
    auto* command1 = p.find<QPushButton>("Command1");
    const QSize normal = p.window->frameGeometry().size();
    const QSize frameExtra = normal - p.window->size();
    const int infoWidth = p.info()->frameGeometry().width();

    QTest::mouseClick(command1, Qt::LeftButton);
    QVERIFY(p.window->enlarged());
    QCOMPARE(command1->text(), QStringLiteral("↙"));
    // Never below the size at start, even on a screen too small for the rule.
    const QSize enlarged = enlargedFrameSize(screenRect(p).size(), infoWidth, false)
                               .expandedTo(p.window->minimumSize() + frameExtra);
    QCOMPARE(p.window->frameGeometry().size(), enlarged);
    QCOMPARE(p.window->frameGeometry().topLeft(),
             centredTopLeft(screenRect(p), enlarged, infoWidth, false));
    QCOMPARE(p.info()->frameGeometry(), dockedInfoFrame(p.window->frameGeometry(), infoWidth));
    QCOMPARE(p.grid()->width(), p.window->centralWidget()->width());
    QCOMPARE(p.window->focusWidget(), static_cast<QWidget*>(p.grid()));

    QTest::mouseClick(command1, Qt::LeftButton);
    QVERIFY(!p.window->enlarged());
    QCOMPARE(command1->text(), QStringLiteral("↗"));
    QCOMPARE(p.window->frameGeometry().size(), normal);
    QCOMPARE(p.window->frameGeometry().topLeft(),
             centredTopLeft(screenRect(p), normal, infoWidth, false));

    // With the information window hidden the main window alone spans 17/20 of the screen.
    QTest::mouseClick(p.find<QPushButton>("Command2"), Qt::LeftButton);
    QTest::mouseClick(command1, Qt::LeftButton);
    const QSize alone = enlargedFrameSize(screenRect(p).size(), infoWidth, true);
    QVERIFY(alone.width() > normal.width() && alone.height() > normal.height());
    QCOMPARE(p.window->frameGeometry().size(), alone);
    QCOMPARE(p.window->frameGeometry().topLeft(), centredTopLeft(screenRect(p), alone, 0, true));
    // Showing the information window again keeps the width and re-centres the pair.
    QTest::mouseClick(p.find<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(p.window->frameGeometry().size(), alone);
    // (Kept on the screen when the pair is wider than it.)
    const QPoint centred = centredTopLeft(screenRect(p), alone, infoWidth, false);
    QCOMPARE(p.window->frameGeometry().topLeft(),
             clampToScreen(screenRect(p), QRect(centred, alone), infoWidth, false));
    QTest::mouseClick(command1, Qt::LeftButton);
    QCOMPARE(p.window->frameGeometry().size(), normal);

    // A size set by hand while enlarged is forgotten: the size before enlarging returns.
    p.window->resize(p.window->size() + QSize(40, 30));
    const QSize handMade = p.window->frameGeometry().size();
    QTest::mouseClick(command1, Qt::LeftButton);
    p.window->resize(p.window->size() - QSize(10, 10));
    QVERIFY(p.window->enlarged());
    QTest::mouseClick(command1, Qt::LeftButton);
    QCOMPARE(p.window->frameGeometry().size(), handMade);
}

void WindowsTest::hideAndShowTheInformationWindow() {
    Program p = startProgram(QDate(2024, 2, 14));
    auto* command2 = p.find<QPushButton>("Command2");
    auto* showInfo = p.find<QAction>("mnuViewShowInfo");
    const QSize mainSize = p.window->frameGeometry().size();

    QTest::mouseClick(command2, Qt::LeftButton);
    QVERIFY(!p.info()->isVisible());
    QVERIFY(p.window->infoHidden());
    QCOMPARE(command2->text(), QStringLiteral("→"));
    QVERIFY(!showInfo->isChecked()); // the mark follows the window, whichever control acts
    QCOMPARE(p.window->frameGeometry().size(), mainSize);
    QCOMPARE(p.window->frameGeometry().topLeft(), centredTopLeft(screenRect(p), mainSize, 0, true));
    QTest::qWait(50); // the settle timer leaves a hidden window hidden
    QVERIFY(!p.info()->isVisible());

    showInfo->trigger();
    QVERIFY(p.info()->isVisible());
    QVERIFY(!p.window->infoHidden());
    QCOMPARE(command2->text(), QStringLiteral("←"));
    QVERIFY(showInfo->isChecked());
    const int infoWidth = p.info()->frameGeometry().width();
    QCOMPARE(p.window->frameGeometry().topLeft(),
             centredTopLeft(screenRect(p), mainSize, infoWidth, false));
    QCOMPARE(p.info()->frameGeometry(), dockedInfoFrame(p.window->frameGeometry(), infoWidth));

    showInfo->trigger();
    QVERIFY(!p.info()->isVisible());
    QVERIFY(!showInfo->isChecked());
    QTest::mouseClick(command2, Qt::LeftButton);
    QVERIFY(p.info()->isVisible());
    QVERIFY(showInfo->isChecked());
}

void WindowsTest::dockingFollowsMovesAndResizes() {
    Program p = startProgram(QDate(2024, 2, 14));
    const double dpi = p.window->logicalDpiX();
    const int margin = Twips::toPixels(Design::margin, dpi);
    p.window->move(10, 30);
    QCOMPARE(p.info()->frameGeometry(),
             dockedInfoFrame(p.window->frameGeometry(), p.info()->frameGeometry().width()));

    // Still room beside it on the 800 pixels of the offscreen screen.
    p.window->resize(520, 480);
    const QRect frame = p.window->frameGeometry();
    QCOMPARE(p.info()->frameGeometry(), dockedInfoFrame(frame, p.info()->frameGeometry().width()));
    const QSize client = p.window->centralWidget()->size();
    auto* combo = p.find<QComboBox>("Combo1");
    auto* toolbar = p.window->findChild<QWidget*>("picToolbar");
    QCOMPARE(combo->x(), client.width() - combo->width() - margin);
    QCOMPARE(toolbar->x(), combo->x() - toolbar->width() - margin);
    QCOMPARE(p.grid()->geometry(),
             QRect(0, p.grid()->y(), client.width(), client.height() - p.grid()->y()));
    QCOMPARE(p.grid()->plan().geometry.cellWidth(), float(client.width()) / 7);
    auto* command1 = p.find<QPushButton>("Command1");
    auto* command2 = p.find<QPushButton>("Command2");
    QCOMPARE(command2->geometry().topRight(), QPoint(client.width() - 1, 0));
    QCOMPARE(command1->geometry().right() + 1, command2->x());
    QCOMPARE(command1->y(), 0);
    // Labels and the emblem keep their design places.
    QCOMPARE(p.find<QLabel>("Label1")->pos(),
             QPoint(Twips::toPixels(960, dpi), Twips::toPixels(360, dpi)));
    QCOMPARE(p.find<QLabel>("Image1")->pos(),
             QPoint(Twips::toPixels(120, dpi), Twips::toPixels(120, dpi)));
}

void WindowsTest::infoStaysOnTheScreen() {
    // The main window grows towards the right edge of the offscreen screen: the
    // information window narrows, then goes over the main window, then widens again.
    Program p = startProgram(QDate(2024, 2, 14));
    const QRect available = p.window->screen()->availableGeometry();
    const int width = p.info()->frameGeometry().width();
    const int most = width - width * 2 / 3; // narrower by a third at most
    p.window->move(available.topLeft());
    for (const int narrower : {0, most / 2, most, most + 1, 0}) {
        const int mainWidth = available.width() - width + narrower;
        p.window->resize(mainWidth - (p.window->frameGeometry().width() - p.window->width()),
                         p.window->height());
        const QRect main = p.window->frameGeometry();
        const QRect info = p.info()->frameGeometry();
        QVERIFY2(available.contains(info), qPrintable(QStringLiteral("%1").arg(narrower)));
        QCOMPARE(info.top(), main.top());
        QCOMPARE(info.height(), main.height());
        if (narrower <= most) {
            QCOMPARE(info.left(), main.right() + 1);
            QCOMPARE(info.width(), width - narrower);
        } else {
            QCOMPARE(info.right(), available.right());
            QCOMPARE(info.width(), width);
        }
    }
}

void WindowsTest::neverSmallerThanAtStart() {
    Program p = startProgram(QDate(2024, 2, 14));
    const QSize minimum = p.window->minimumClientSize();
    p.window->resize(100, 90);
    QCOMPARE(p.window->size(), minimum);
    QCOMPARE(p.grid()->height(), p.window->centralWidget()->height() - p.grid()->y());
}

void WindowsTest::minimizingHidesTheInformationWindow() {
    Program p = startProgram(QDate(2024, 2, 14));
    p.window->showMinimized();
    QVERIFY(!p.info()->isVisible());
    QTest::qWait(50);
    QVERIFY(!p.info()->isVisible()); // the settle timer agrees
    p.window->showNormal();
    QVERIFY(p.info()->isVisible());
    QCOMPARE(p.info()->frameGeometry(),
             dockedInfoFrame(p.window->frameGeometry(), p.info()->frameGeometry().width()));

    // A window manager that maximizes the window anyway: not the normal state either.
    p.window->showMaximized();
    QVERIFY(!p.info()->isVisible());
    p.window->showNormal();
    QVERIFY(p.info()->isVisible());

    // Minimized on its own (a window manager's button), it comes straight back.
    p.info()->showMinimized();
    QTRY_VERIFY(!p.info()->isMinimized());
    QVERIFY(p.info()->isVisible());

    // Hidden by the user, it stays hidden after a restore.
    QTest::mouseClick(p.find<QPushButton>("Command2"), Qt::LeftButton);
    p.window->showMinimized();
    p.window->showNormal();
    QTest::qWait(50);
    QVERIFY(!p.info()->isVisible());
}

void WindowsTest::tabGoesRoundTheControls() {
    Program p = startProgram(QDate(2024, 2, 14), {"Noto Serif CJK SC"});
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    // Tab goes round every control and back to the grid, and stays where it lands;
    // Shift+Tab goes the other way.
    const QList<QWidget*> ring{p.find<QComboBox>("Combo1"), p.find<QPushButton>("Command1"),
                               p.find<QPushButton>("Command2"), p.grid()};
    p.grid()->setFocus();
    for (QWidget* next : ring) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    for (qsizetype i = ring.size() - 2; i >= -1; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), ring[(i + ring.size()) % ring.size()]);
    }
    // Space on a button reached by Tab acts, and the keys are the grid's again.
    p.grid()->setFocus();
    QTest::keyClick(p.grid(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.find<QPushButton>("Command2")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(p.window->infoHidden());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.grid()));
    QTest::keyClick(p.grid(), Qt::Key_Right);
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-15"));
    // Put there by the program, not the user, the focus goes back to the grid.
    p.find<QPushButton>("Command1")->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.grid()));
    p.find<QPushButton>("Command2")->click();
    // After a click the grid has the keyboard again, so the arrows work at once.
    QTest::mouseClick(p.find<QPushButton>("Command2"), Qt::LeftButton);
    QTest::mouseClick(p.find<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.grid()));
}

void WindowsTest::theUsersCloseHidesTheInformationWindow() {
    Program p = startProgram(QDate(2024, 2, 14));
    auto* showInfo = p.find<QAction>("mnuViewShowInfo");
    QVERIFY(p.info()->windowFlags() & Qt::WindowCloseButtonHint);
    // A close through the window system, as × or Alt+F4 sends it, hides the window as
    // the menu item does, and the item's tick goes with it.
    for (int round = 0; round < 2; ++round) {
        p.info()->windowHandle()->close();
        QVERIFY(!p.info()->isVisible());
        QVERIFY(p.window->infoHidden());
        QVERIFY(!showInfo->isChecked());
        QCOMPARE(p.find<QPushButton>("Command2")->text(), QStringLiteral("→"));
        QCOMPARE(p.settings->open()->value("window/infoShown").toBool(), false);
        // A second close of the hidden window does not show it again.
        p.info()->close();
        QVERIFY(!p.info()->isVisible());
        QVERIFY(p.window->infoHidden());
        showInfo->trigger();
        QVERIFY(p.info()->isVisible());
        QVERIFY(showInfo->isChecked());
    }
    // Typing changes nothing.
    QTest::keyClicks(p.info()->Text1(), "abc");
    QCOMPARE(shownText(p.info()->Text1()).replace('\n', "\r\n"), p.info()->text());

    QPointer<frmInfo> info = p.info();
    QVERIFY(p.window->close());
    QVERIFY(info);
    QVERIFY(!info->isVisible());
}

void WindowsTest::closeDuringTheFontListing() {
    Program p =
        makeProgram(QDate(2024, 2, 14), {"One", "Webdings", "Three", "Four", "Five", "Six"});
    frmMain* window = p.window.get();
    int lastTaken = -1;
    p.fonts->onName = [window, &lastTaken](int index) {
        lastTaken = index;
        QTest::qSleep(60); // each font long enough for the listing to serve events after it
        if (index == 2)
            QTimer::singleShot(0, window, [window] { window->close(); });
    };
    QVERIFY(loadAndListFonts(p));
    QTest::qWait(200);
    auto* combo = p.find<QComboBox>("Combo1");
    // The listing stopped after the font in hand, and the list was never filled.
    QCOMPARE(lastTaken, 2);
    QCOMPARE(combo->count(), 0);
    QVERIFY(!combo->isEnabled());
    QVERIFY(p.window->fontsStopped());
    QVERIFY(!p.window->isVisible());
    QVERIFY(!p.info()->isVisible());
    QCOMPARE(p.info()->windowTitle(), QStringLiteral("↙ 正在处理字体……3/6"));
}

void WindowsTest::closeDuringTheFontSelection() {
    Program p = makeProgram(QDate(2024, 2, 14), {"aaa", "bbb", "ccc"});
    frmMain* window = p.window.get();
    const QString gridFont = p.grid()->FontName();
    // A close that arrives with the last font: the list is neither filled nor selected.
    connect(p.info(), &QWidget::windowTitleChanged, window, [window](const QString& caption) {
        if (caption == QStringLiteral("↙ 正在处理字体……3/3"))
            QTimer::singleShot(0, window, [window] { window->close(); });
    });
    QVERIFY(loadAndListFonts(p));
    auto* combo = p.find<QComboBox>("Combo1");
    QCOMPARE(combo->count(), 0);
    QCOMPARE(p.info()->windowTitle(), QStringLiteral("↙ 正在处理字体……3/3"));
    QVERIFY(!combo->isEnabled());
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(p.grid()->FontName(), gridFont);
    QVERIFY(p.window->fontsStopped());
    QVERIFY(!p.window->isVisible());
    QVERIFY(!p.info()->isVisible());
}

void WindowsTest::aPopupOpenedAfterTheCloseDoesNotKeepTheProgram_data() {
    QTest::addColumn<bool>("fontList");
    QTest::newRow("the font list") << true;
    QTest::newRow("the 日历 menu") << false;
}

// 退出 followed, before the program has ended, by input already queued that opens a popup
// (a click on the font box, Alt+C): the event loop still ends, with status 0.
void WindowsTest::aPopupOpenedAfterTheCloseDoesNotKeepTheProgram() {
    QFETCH(bool, fontList);
    Program p = startedProgram(makeProgram(QDate(2024, 2, 14), {"aaa", "bbb", "ccc"}));
    p.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
    endProgramOnClose(*p.window);
    auto* combo = p.find<QComboBox>("Combo1");
    auto* menu = p.find<QMenu>("mnuCalendar");
    auto* exit = p.find<QAction>("mnuCalendarExit");
    QTimer::singleShot(0, p.window.get(), [=] {
        exit->trigger();
        if (fontList)
            combo->showPopup();
        else
            menu->popup(QPoint(0, 0));
    });
    // Without an end the loop is left by this guard, with status 1.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    const int status = QCoreApplication::exec();
    combo->hidePopup();
    menu->hide();
    QCOMPARE(status, 0);
    QVERIFY(!p.window->isVisible());
}

void WindowsTest::systemDateOutsideTheTables_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("title");
    // The window shows the nearest year of its tables with the clock's month and day,
    // never a 16-bit wrap such as -32768 or -25536.
    QTest::newRow("2101") << QDate(2101, 6, 1) << "2100年6月1日 星期二  庚申(猴) 四月廿四";
    QTest::newRow("1850") << QDate(1850, 1, 1) << "1901年1月1日 星期二  庚子(鼠) 冬月十一";
    QTest::newRow("32767") << QDate(32767, 12, 31) << "2100年12月31日 星期五  庚申(猴) 腊月初一";
    QTest::newRow("40000") << QDate(40000, 6, 1) << "2100年6月1日 星期二  庚申(猴) 四月廿四";
}

// The window starts and keeps working on such a day: each move is drawn, and the title
// names the state it moved to (where each move leads is the moves' own table).
void WindowsTest::systemDateOutsideTheTables() {
    QFETCH(QDate, today);
    QFETCH(QString, title);
    Program p = startProgram(today);
    QCOMPARE(p.title(), title);
    QCOMPARE(p.window->windowTitle(), mainWindowCaption(title));
    const auto titleFollows = [&p] {
        const DateState s = p.window->dateState();
        return p.title().startsWith(
            QStringLiteral("%1年%2月%3日 ").arg(s.iYear).arg(s.iMonth).arg(s.iDay));
    };
    const DateState start = p.window->dateState();
    QTest::keyClick(p.grid(), Qt::Key_Right);
    QVERIFY(p.window->dateState() != start);
    QVERIFY2(titleFollows(), qPrintable(p.title()));
    QTest::keyClick(p.grid(), Qt::Key_PageDown);
    QCOMPARE(p.window->dateState().iDay, int16_t(1));
    QVERIFY2(titleFollows(), qPrintable(p.title()));
    QTest::mouseClick(p.grid(), Qt::LeftButton, {}, cellCentre(p, 10));
    QCOMPARE(p.window->dateState().iDay, int16_t(10));
    QVERIFY2(titleFollows(), qPrintable(p.title()));
    p.window->Image2_Click(4);
    QCOMPARE(p.title(), title);
}

void WindowsTest::webLinksMinimizeAndOpen() {
    Program p = startProgram(QDate(2024, 2, 14));
    QVERIFY(p.find<QAction>("访问官网")->isEnabled());
    QVERIFY(p.find<QAction>("版本更新")->isEnabled());
    p.find<QAction>("访问官网")->trigger();
    QVERIFY(p.window->isMinimized());
    QVERIFY(!p.info()->isVisible());
    QCOMPARE(*p.opened, QList<QUrl>({kHomePage}));

    p.window->showNormal();
    QVERIFY(p.info()->isVisible());
    p.find<QAction>("版本更新")->trigger();
    QVERIFY(p.window->isMinimized());
    QCOMPARE(*p.opened, QList<QUrl>({kHomePage, kUpdate}));
}

void WindowsTest::webLinkTheDesktopCannotOpen() {
    Program p = startProgram(QDate(2024, 2, 14));
    *p.openSucceeds = false;
    p.find<QAction>("版本更新")->trigger();
    QCOMPARE(*p.opened, QList<QUrl>({kUpdate}));
    QVERIFY(!p.window->isMinimized());
    QVERIFY(p.info()->isVisible());
    auto* box = p.window->findChild<QMessageBox*>("webLinkFailed");
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(box->text().contains(kUpdate.toString()));
    box->accept();
    QTRY_VERIFY(!p.window->findChild<QMessageBox*>("webLinkFailed"));
}

void WindowsTest::aboutShowsVersionLicenceAndSources() {
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8"));
    Program p = startProgram(QDate(2024, 2, 14));
    QAction* about = p.find<QAction>("mnuHelpAbout");
    QCOMPARE(about->text(), QStringLiteral("关于澄星万年历(&A)…"));
    about->trigger();
    auto* dialog = p.window->findChild<QDialog*>("aboutDialog");
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    const QString summary = dialog->findChild<QLabel*>("aboutSummary")->text();
    QVERIFY2(summary.startsWith(QStringLiteral("澄星万年历 9.8（")), qPrintable(summary));
    QVERIFY(summary.contains(QStringLiteral("GNU 通用公共许可证第 3 版")));
    // the notice, whole: its first line and the licence of the almanac's source
    const QString notice = dialog->findChild<QPlainTextEdit*>("aboutNotice")->toPlainText();
    QVERIFY2(notice.startsWith(QStringLiteral("Calendar (澄星万年历) is free software")), qPrintable(notice));
    QVERIFY(notice.contains(QStringLiteral("lunar-javascript")));
    QVERIFY(notice.contains(QStringLiteral("Copyright (c) 2018 6tail")));
    dialog->reject();
    QTRY_VERIFY(!p.window->findChild<QDialog*>("aboutDialog"));
}

void WindowsTest::holidayUpdateFromTheMenu_data() {
    QTest::addColumn<QString>("script"); // for sh; FILE is the user's holidays.txt
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("said");
    QTest::newRow("stored") << QStringLiteral("mkdir -p \"$(dirname \"$FILE\")\"; printf '2027-02-06 休 春节\\n' > \"$FILE\"; "
                                              "echo 已更新 2027 年节假日安排")
                            << true << QStringLiteral("已更新 2027 年节假日安排");
    QTest::newRow("refused") << QStringLiteral("echo 无法更新 2027 年节假日安排：服务器答复 404 >&2; exit 1") << false
                             << QStringLiteral("无法更新 2027 年节假日安排：服务器答复 404");
    QTest::newRow("not there") << QString() << false << QStringLiteral("无法运行节假日更新：");
}

// 日历 → 更新节假日安排… runs the update beside the window; once it is done the schedule
// is read again and a box says what came of it.
void WindowsTest::holidayUpdateFromTheMenu() {
    QFETCH(QString, script);
    QFETCH(bool, stored);
    QFETCH(QString, said);
    QTemporaryDir data;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    Program p = makeProgram(QDate(2027, 1, 5));
    frmMain::Services services = servicesOf(p);
    services.holidayUpdate = script.isEmpty()
                                 ? QStringList{data.filePath(QStringLiteral("no-such-program"))}
                                 : QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                               QStringLiteral("FILE='%1'; %2").arg(HolidaySource::userFilePath(), script)};
    p.window = std::make_unique<frmMain>(services);
    QVERIFY(loadAndListFonts(p));
    QAction* item = p.find<QAction>("mnuCalendarUpdateHolidays");
    QCOMPARE(item->text(), QStringLiteral("更新节假日安排(&U)…"));
    QCOMPARE(p.window->model().schedule().lookup(2027, 2, 6).kind, holidays::DayKind::None);
    item->trigger();
    QMessageBox* box = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (box = p.window->findChild<QMessageBox*>("holidayUpdateDone")); }, 10000));
    QVERIFY2(box->text().startsWith(said), qPrintable(box->text()));
    QCOMPARE(box->icon(), stored ? QMessageBox::Information : QMessageBox::Warning);
    QCOMPARE(p.window->model().schedule().lookup(2027, 2, 6).kind,
             stored ? holidays::DayKind::Off : holidays::DayKind::None);
    QVERIFY(item->isEnabled());
    box->accept();
    if (before.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", before);
}

void WindowsTest::webLinksWithoutAddressesAreDisabled_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("update");
    QTest::newRow("both empty") << ""
                                << "";
    QTest::newRow("home page only") << "https://calendar.example.org/"
                                    << "";
    QTest::newRow("not a web address") << ""
                                       << "file:///usr/bin/xterm";
}

void WindowsTest::webLinksWithoutAddressesAreDisabled() {
    QFETCH(QString, home);
    QFETCH(QString, update);
    Program p = makeProgram(QDate(2024, 2, 14));
    frmMain::Services services = servicesOf(p);
    services.webAddresses = frmMain::WebAddresses{QUrl(home), QUrl(update)};
    p.window = std::make_unique<frmMain>(services);
    QVERIFY(loadAndListFonts(p));
    QCOMPARE(p.find<QAction>("访问官网")->isEnabled(), !home.isEmpty());
    QCOMPARE(p.find<QAction>("版本更新")->isEnabled(), false);
    // and only the one with an address is on the menu bar
    QCOMPARE(p.find<QAction>("访问官网")->isVisible(), !home.isEmpty());
    QCOMPARE(p.find<QAction>("版本更新")->isVisible(), false);
    p.find<QAction>("版本更新")->trigger(); // a disabled action does nothing
    QVERIFY(p.opened->isEmpty());
    QVERIFY(!p.window->isMinimized());
}

void WindowsTest::gridPixels_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette set while shown") << true;
}

void WindowsTest::gridPixels() {
    QFETCH(bool, dark);
    // 21 February: 14 February 2024 is a day off of the holiday schedule, printed red.
    Program p = startProgram(QDate(2024, 2, 21));
    if (dark) {
        // The window's own palette: a test has no running event loop, which the
        // application's palette needs to reach its windows.
        QPalette palette = p.window->palette();
        palette.setColor(QPalette::Window, QColor(0x30, 0x2f, 0x2e));
        palette.setColor(QPalette::WindowText, Qt::white);
        p.window->setPalette(palette);
    }
    const GridColourSet& colours = dark ? GridColours::dark : GridColours::light;
    QCOMPARE(p.find<QLabel>("Label1")->palette().color(QPalette::WindowText), colours.title);
    QCOMPARE(p.find<QLabel>("Label2")->palette().color(QPalette::WindowText),
             colours.titleShadow);
    const QImage image = p.grid()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int H = int(p.grid()->plan().geometry.H);
    // The header band, then the rule one pixel high at H + 5.
    QCOMPARE(image.pixelColor(2, H + 2), colours.headerBand);
    QCOMPARE(image.pixelColor(2, H + 5), colours.gridLine);
    QVERIFY(image.pixelColor(2, H + 4) != colours.gridLine);
    QCOMPARE(image.pixelColor(2, H + 6), colours.background);
    // Today's text is blue inside today's frame.
    const DayCell today = p.grid()->plan().cells[20];
    QVERIFY(today.today);
    bool blue = false;
    for (int y = today.origin.y() + 2; y < today.origin.y() + H + 4; ++y)
        for (int x = today.origin.x() + 2; x < today.origin.x() + 40; ++x)
            blue |= image.pixelColor(x, y) == colours.todayText;
    QVERIFY(blue);
    QCOMPARE(image.pixelColor(today.rect.topLeft()), colours.todayFrame);
    // A repaint without a redraw shows the same drawing.
    const int drawing = p.grid()->drawingCount();
    p.grid()->repaint();
    QCOMPARE(p.grid()->drawingCount(), drawing);
    QCOMPARE(p.grid()->grab().toImage().convertToFormat(QImage::Format_RGB32), image);
}

void WindowsTest::tooltipsListEveryFactOfTheCell() {
    Program p = startProgram(QDate(2024, 2, 14));
    const auto tipAt = [&p](QPoint at) {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000))
            return QStringLiteral("(the previous tooltip stayed)");
        QHelpEvent help(QEvent::ToolTip, at, p.grid()->mapToGlobal(at));
        QApplication::sendEvent(p.grid(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The day's whole tooltip, as the model words it, over its cell only.
    QCOMPARE(tipAt(cellCentre(p, 10)),
             QStringLiteral("10 正月\n春节\n国际气象节\n假日安排：春节假期（休）\n"
                            "甲辰日 满 金匮黄道\n宜：嫁娶 开光 求嗣…\n忌：入宅 移徙 出火…"));
    QCOMPARE(tipAt(cellCentre(p, 9)),
             QStringLiteral("9 三十\n除夕\n癸卯日 除 朱雀黑道\n宜：嫁娶 安床 开光…\n忌：掘井 词讼"));
    QCOMPARE(tipAt(QPoint(cellCentre(p, 1).x(), 3)), QString()); // the header
    QCOMPARE(tipAt(cellCentre(p, -1)), QString());                // a blank cell
}

void WindowsTest::dayInformationShowsTheAlmanac_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("almanac"); // the section after the festival block
    QTest::newRow("春节 2024") << QDate(2024, 2, 10)
                             << QStringList{
                                    "黄历：（宜忌、神煞据通书）",
                                    "干支：甲辰年 丙寅月 甲辰日（立春换年，交节换月）",
                                    "纳音：覆灯火（年） 覆灯火（日）",
                                    "时辰：甲子 乙丑 丙寅 丁卯 戊辰 己巳 庚午 辛未 壬申 癸酉 甲戌 "
                                    "乙亥（23时起为次日子时）",
                                    "建除：满日",
                                    "值神：金匮（黄道日）",
                                    "冲煞：冲狗(戊戌) 煞南",
                                    "宜：嫁娶 开光 求嗣 会亲友 安床 牧养 塑绘 针灸",
                                    "忌：入宅 移徙 出火 分居 安香 作灶 开市 交易 立券 安葬 动土 伐木",
                                    "吉神宜趋：守日 天巫 福德 六仪 金堂 金匮",
                                    "凶煞宜忌：厌对 招摇 九空 九坎 九焦 复日",
                                    "胎神占方：占门栖 房内东",
                                    "彭祖百忌：甲不开仓财物耗散 辰不哭泣必主重丧",
                                    "值宿：氐宿（土） 凶",
                                    "数九：六九第6天",
                                    "物候：蛰虫始振",
                                };
    QTest::newRow("初伏 2024") << QDate(2024, 7, 15)
                             << QStringList{
                                    "黄历：（宜忌、神煞据通书）",
                                    "干支：甲辰年 辛未月 庚辰日（立春换年，交节换月）",
                                    "纳音：覆灯火（年） 白蜡金（日）",
                                    "时辰：丙子 丁丑 戊寅 己卯 庚辰 辛巳 壬午 癸未 甲申 乙酉 丙戌 "
                                    "丁亥（23时起为次日子时）",
                                    "建除：收日",
                                    "值神：白虎（黑道日）",
                                    "冲煞：冲狗(甲戌) 煞南",
                                    "宜：祭祀 作灶 纳财 栽种 纳畜 进人口",
                                    "忌：安葬 经络 修坟 破土 开市 安床 启钻 立碑",
                                    "吉神宜趋：月空 天恩 时德 天马 普护",
                                    "凶煞宜忌：天罡 五虚 白虎",
                                    "胎神占方：碓磨栖 外正西",
                                    "彭祖百忌：庚不经络织机虚张 辰不哭泣必主重丧",
                                    "值宿：毕宿（月） 吉",
                                    "三伏：初伏第1天",
                                    "物候：蟋蟀居壁",
                                };
}

// The day's almanac follows the festival block of the information window, between two
// separators, each fact on a line of its own.
void WindowsTest::dayInformationShowsTheAlmanac() {
    QFETCH(QDate, day);
    QFETCH(QStringList, almanac);
    Program p = startProgram(day);
    const QStringList lines = p.info()->text().split(QStringLiteral("\r\n"));
    const qsizetype heading = lines.indexOf(almanac.first());
    QVERIFY2(heading > 0, qPrintable(p.info()->text()));
    const QString separator(35, u'=');
    QCOMPARE(lines[heading - 1], separator);
    QCOMPARE(lines.mid(heading, almanac.size()), almanac);
    QCOMPARE(lines.value(heading + almanac.size()), separator);
}

// A window manager (or none) asking for a window far beyond the desktop gets the desktop's
// size at most, and the grid's text grows only within its limit.
void WindowsTest::hugeWindowStaysBounded() {
    Program p = startProgram(QDate(2024, 2, 14));
    const QSize desktop = p.window->screen()->virtualSize();
    const qreal base = p.grid()->drawingFont().pointSizeF();
    p.window->resize(16000, 16000);
    QTRY_COMPARE(p.window->size(), desktop);
    QCOMPARE(p.grid()->plan().geometry.SW, float(desktop.width()));
    QVERIFY(p.grid()->plan().font.pointSizeF() <= kMaxFontGrowth * base);
    QVERIFY(p.grid()->plan().font.pointSizeF() > base);
    QTest::keyClick(p.grid(), Qt::Key_Right);
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-15"));
}

void WindowsTest::midnightMovesToday_data() {
    QTest::addColumn<QDateTime>("evening");
    QTest::addColumn<QDate>("selected");   // invalid: today stays selected
    QTest::addColumn<QString>("expected"); // the selection after midnight
    QTest::addColumn<QString>("before");   // its distance from today, before and after
    QTest::addColumn<QString>("after");
    QTest::newRow("today selected, into a new month")
        << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 900)) << QDate() << "2024-3-1"
        << "今天" << "今天";
    QTest::newRow("today selected, into a new year")
        << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 850)) << QDate() << "2025-1-1"
        << "今天" << "今天";
    QTest::newRow("another day selected stays selected")
        << QDateTime(QDate(2024, 2, 14), QTime(23, 59, 59, 900)) << QDate(2024, 2, 10)
        << "2024-2-10" << "4天前" << "5天前";
    QTest::newRow("a day ahead comes a day nearer")
        << QDateTime(QDate(2024, 2, 14), QTime(23, 59, 59, 900)) << QDate(2024, 2, 16)
        << "2024-2-16" << "2天后" << "1天后";
}

void WindowsTest::midnightMovesToday() {
    QFETCH(QDateTime, evening);
    QFETCH(QDate, selected);
    QFETCH(QString, expected);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const auto distance = [](const QString& words) {
        return QStringLiteral("\r\n距今天：") + words + QStringLiteral("\r\n");
    };
    Program p = makeProgram(evening.date());
    p.clock->set(evening);
    p.window->Load();
    if (selected.isValid())
        p.window->showDate(selected.year(), selected.month(), selected.day());
    QVERIFY2(p.info()->text().contains(distance(before)), qPrintable(p.info()->text().left(200)));
    auto* midnight = p.find<QTimer>("midnight");
    QVERIFY(midnight->isActive());
    QVERIFY(midnight->isSingleShot());
    QVERIFY2(midnight->remainingTime() <= 200,
             qPrintable(QString::number(midnight->remainingTime())));

    const QDateTime morning = evening.addMSecs(150);
    QVERIFY(morning.date() != evening.date());
    p.clock->set(morning);
    mark(p);
    QTRY_COMPARE_WITH_TIMEOUT(dateText(p.window->dateState()), expected, 2000);
    QTRY_VERIFY(!marked(p)); // the grid was drawn again, with today's mark on the new day
    const QString title = p.title();
    QCOMPARE(p.window->windowTitle(), mainWindowCaption(title));
    const DateState s = p.window->dateState();
    QVERIFY(p.info()->text().contains(
        QStringLiteral("\r\n日程信息 (%1年%2月%3日)\r\n").arg(s.iYear).arg(s.iMonth).arg(s.iDay)));
    QVERIFY2(p.info()->text().contains(distance(after)), qPrintable(p.info()->text().left(200)));
    // Armed again for the following midnight, a day away.
    QVERIFY(midnight->isActive());
    QVERIFY(midnight->remainingTime() > 23 * 3600 * 1000);
}

void WindowsTest::aClockChangeIsSeenOnActivation() {
    Program p = startProgram(QDate(2024, 2, 14));
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    // The clock jumps (a resume, a change by hand); the midnight timer knows nothing yet.
    p.clock->set(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    QApplication::setActiveWindow(p.info());
    QApplication::setActiveWindow(p.window.get());
    QTRY_COMPARE(dateText(p.window->dateState()), QString("2024-3-5"));
    QVERIFY(p.title().startsWith(QStringLiteral("2024年3月5日")));
    const int left = p.find<QTimer>("midnight")->remainingTime();
    QVERIFY2(left > 15 * 3600 * 1000 && left <= 16 * 3600 * 1000 + 100,
             qPrintable(QString::number(left)));
}

void WindowsTest::noRepeatingTimerOnceSettled() {
    Program p = startProgram(QDate(2024, 2, 14));
    p.window->move(60, 40);
    p.window->resize(p.window->size() + QSize(30, 20));
    const auto repeating = [&p] {
        QStringList running;
        QList<QTimer*> timers = p.window->findChildren<QTimer*>();
        timers += p.info()->findChildren<QTimer*>();
        for (QTimer* timer : timers)
            if (timer->isActive() && !timer->isSingleShot())
                running << timer->objectName();
        return running;
    };
    QVERIFY(!repeating().isEmpty()); // the settle timer runs for a moment after a move
    QTRY_COMPARE_WITH_TIMEOUT(repeating(), QStringList(), 3000);
    // Docking is still exact without it.
    p.window->move(90, 70);
    QCOMPARE(p.info()->frameGeometry(),
             dockedInfoFrame(p.window->frameGeometry(), p.info()->frameGeometry().width()));
}

void WindowsTest::settingsSurviveARestart() {
    const QString chosen = QStringLiteral("Noto Serif CJK SC");
    Program first = startProgram(QDate(2024, 2, 14), {"DejaVu Sans", chosen});
    const QSize normal = first.window->frameGeometry().size();
    auto* combo = first.find<QComboBox>("Combo1");
    combo->setCurrentIndex(combo->findText(chosen));
    emit combo->activated(combo->currentIndex());
    QTest::mouseClick(first.find<QPushButton>("Command1"), Qt::LeftButton);
    QTest::mouseClick(first.find<QPushButton>("Command2"), Qt::LeftButton);
    first.window->close();
    first.window.reset();

    Program again = restartProgram(first);
    QCOMPARE(again.grid()->FontName(), chosen);
    QCOMPARE(again.find<QComboBox>("Combo1")->currentText(), chosen);
    QVERIFY(again.window->enlarged());
    QCOMPARE(again.find<QPushButton>("Command1")->text(), QStringLiteral("↙"));
    QVERIFY(again.window->infoHidden());
    QVERIFY(!again.info()->isVisible());
    QCOMPARE(again.find<QPushButton>("Command2")->text(), QStringLiteral("→"));
    QVERIFY(!again.find<QAction>("mnuViewShowInfo")->isChecked());
    // Back to the normal size and the information window, and that is saved too.
    QTest::mouseClick(again.find<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(again.window->frameGeometry().size(), normal);
    QTest::mouseClick(again.find<QPushButton>("Command2"), Qt::LeftButton);
    again.window->close();
    again.window.reset();
    Program third = restartProgram(again);
    QVERIFY(!third.window->enlarged());
    QVERIFY(third.info()->isVisible());
    QCOMPARE(third.grid()->FontName(), chosen);
}

void WindowsTest::anUnavailableFontStaysChosen_data() {
    QTest::addColumn<QStringList>("fontsNow");
    QTest::addColumn<QStringList>("latinOnly");
    const QString chosen = QStringLiteral("Noto Serif CJK SC");
    QTest::newRow("not installed") << QStringList{"DejaVu Sans"} << QStringList{};
    QTest::newRow("installed without Chinese") << QStringList{"DejaVu Sans", chosen} << QStringList{chosen};
}

// The chosen font is gone for a run (uninstalled, or a broken copy without Chinese): the
// grid falls back to the default, every setting written meanwhile keeps the choice, and
// the run after the font is back draws in it again.
void WindowsTest::anUnavailableFontStaysChosen() {
    QFETCH(QStringList, fontsNow);
    QFETCH(QStringList, latinOnly);
    const QString chosen = QStringLiteral("Noto Serif CJK SC");
    Program first = startProgram(QDate(2024, 2, 14), {"DejaVu Sans", chosen});
    auto* combo = first.find<QComboBox>("Combo1");
    combo->setCurrentIndex(combo->findText(chosen));
    emit combo->activated(combo->currentIndex());
    const QString defaultName = makeProgram(QDate(2024, 2, 14)).grid()->FontName();
    first.window->close();
    first.window.reset();

    Program without = makeProgram(QDate(2024, 2, 14));
    without.settings = first.settings;
    without.fonts = std::make_shared<ListFonts>(fontsNow, latinOnly);
    without.window = std::make_unique<frmMain>(servicesOf(without));
    without = startedProgram(std::move(without));
    QCOMPARE(without.grid()->FontName(), defaultName);
    QTest::mouseClick(without.find<QPushButton>("Command1"), Qt::LeftButton);  // writes the settings
    without.window->close();
    QCOMPARE(without.settings->open()->value(QStringLiteral("grid/font")).toString(), chosen);
    QCOMPARE(without.settings->open()->value(QStringLiteral("window/enlarged")).toBool(), true);
    without.window.reset();

    Program back = restartProgram(first);
    QCOMPARE(back.grid()->FontName(), chosen);
    QCOMPARE(back.find<QComboBox>("Combo1")->currentText(), chosen);
}

void WindowsTest::badSettingsGiveTheDefaults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("binary garbage")
        << QByteArray("\x00\xff\xfe[[[\n\x01=\x02\n[window\nenlarged", 28);
    QTest::newRow("values of the wrong kind")
        << QByteArray("[grid]\nfont=Webdings\n[window]\nenlarged=maybe\ninfoShown=3\n");
    QTest::newRow("a font that is not installed")
        << QByteArray("[grid]\nfont=Latin Only\n[window]\nenlarged=\ninfoShown=\n");
}

void WindowsTest::badSettingsGiveTheDefaults() {
    QFETCH(QByteArray, content);
    Program p = makeProgram(QDate(2024, 2, 14), {"Noto Serif CJK SC", "Webdings", "Latin Only"});
    p.fonts->latinOnly << QStringLiteral("Latin Only");
    const QString defaultFont = p.grid()->FontName();
    QFile file(p.settings->path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    p.window = std::make_unique<frmMain>(servicesOf(p));
    QVERIFY(loadAndListFonts(p));
    QVERIFY(p.window->isVisible());
    QCOMPARE(p.grid()->FontName(), defaultFont);
    QVERIFY(!p.window->enlarged());
    QVERIFY(p.info()->isVisible());
    QVERIFY(!p.window->infoHidden());
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-14"));
}

void WindowsTest::installedFontsListedOnceAndChineseOnly() {
    Program p = makeProgram(QDate(2024, 2, 14));
    frmMain::Services services = servicesOf(p);
    services.fonts = std::make_shared<SystemFonts>();
    p.window = std::make_unique<frmMain>(services);
    QVERIFY(loadAndListFonts(p));
    auto* combo = p.find<QComboBox>("Combo1");
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    QVERIFY(entries.contains(QStringLiteral("Noto Sans CJK SC"))); // fonts-noto-cjk
    QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), entries.size());
    int widest = 0;
    const QFontMetrics metrics(combo->view()->font());
    for (const QString& family : entries) {
        QVERIFY2(QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese),
                 qPrintable(family));
        QVERIFY2(!family.contains(u'['), qPrintable(family));
        widest = qMax(widest, metrics.horizontalAdvance(family));
    }
    for (const char* latin : {"DejaVu Sans", "Standard Symbols PS", "Nimbus Sans"})
        QVERIFY2(!entries.contains(QLatin1StringView(latin)), latin);
    // The popup shows the longest name whole.
    QVERIFY(combo->view()->minimumWidth() > widest);
}

void WindowsTest::theDefaultFontShowsTheFaceInUse() {
    // The installed fonts and the grid's default font, which the list holds under the
    // name of the face it resolves to, not under its own.
    Program p = makeProgram(QDate(2024, 2, 14));
    frmMain::Services services = servicesOf(p);
    services.fonts = std::make_shared<SystemFonts>();
    p.window = std::make_unique<frmMain>(services);
    const QString defaultName = p.grid()->FontName();
    QVERIFY(loadAndListFonts(p));
    auto* combo = p.find<QComboBox>("Combo1");
    QVERIFY(combo->findText(defaultName) < 0);
    QVERIFY(combo->currentIndex() >= 0);
    // The face that draws the grid's Chinese.
    QTextLayout layout(QStringLiteral("初一"), p.grid()->gridFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(combo->currentText().toLower(), runs.first().rawFont().familyName().toLower());
    // Written whole in the box, as is any other name of the list.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const int field =
        combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .width();
    for (int i = 0; i < combo->count(); ++i)
        QVERIFY2(combo->fontMetrics().horizontalAdvance(combo->itemText(i)) <= field,
                 qPrintable(combo->itemText(i)));
    // Shown, not chosen: the grid keeps its font and nothing is saved for the next start.
    QCOMPARE(p.grid()->FontName(), defaultName);
    p.window->close();
    QVERIFY(!p.settings->open()->contains(QStringLiteral("grid/font")));
}

void WindowsTest::chineseIsDrawnInTheSimplifiedFace() {
    // In any locale (ctest runs this under C.UTF-8 too, where fontconfig answers a Latin
    // face and would lend the Chinese of a Japanese one).
    const QString face = chineseSansFace(QFontDatabase::families(QFontDatabase::SimplifiedChinese));
    QVERIFY2(!face.isEmpty(), "fonts-noto-cjk is needed");
    Program p = startProgram(QDate(2024, 2, 14));
    for (const QFont& font : {p.grid()->gridFont(), p.info()->font(), p.window->font()}) {
        QTextLayout layout(QStringLiteral("春节 初一 星期六"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
            QCOMPARE(run.rawFont().familyName().toLower(), face.toLower()); // Qt may lower it
    }
}

void WindowsTest::aFontChoiceGivesTheKeysBackToTheGrid() {
    Program p = startProgram(QDate(2024, 2, 14), {"Noto Serif CJK SC", "Noto Sans CJK SC"});
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    auto* combo = p.find<QComboBox>("Combo1");
    combo->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(combo));
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.grid()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-15"));
    QCOMPARE(combo->currentIndex(), 1);
}

void WindowsTest::largeSystemFonts_data() {
    QTest::addColumn<int>("points");
    QTest::newRow("the default") << 0;
    QTest::newRow("16 pt") << 16;
    QTest::newRow("20 pt") << 20;
}

// The system font's size: the font box as tall as its text needs and above the grid, the
// information window and its text the design's at 9 points and in proportion beyond, its
// "=" rules still one line each.
void WindowsTest::largeSystemFonts() {
    QFETCH(int, points);
    const QFont before = QApplication::font();
    QFont font = before;
    if (points)
        font.setPointSize(points);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    // A long name among them: the box is as wide as the longest name where it has room.
    Program p = startProgram(QDate(2024, 2, 10), {"Noto Sans CJK SC", "Noto Sans Mono CJK SC",
                                                  "WenQuanYi Zen Hei Mono"});
    auto* combo = p.find<QComboBox>("Combo1");
    QVERIFY2(
        combo->height() >= combo->sizeHint().height(),
        qPrintable(QStringLiteral("%1 < %2").arg(combo->height()).arg(combo->sizeHint().height())));
    QVERIFY(combo->geometry().bottom() < p.grid()->y());
    // Whole inside the client area, its name not cut: as wide as it asks.
    QVERIFY2(combo->geometry().right() < p.window->centralWidget()->width(),
             qPrintable(QStringLiteral("%1 in %2")
                            .arg(combo->geometry().right())
                            .arg(p.window->centralWidget()->width())));
    QTest::qWait(100); // nothing resizes it afterwards (a drop-down's own timer would)
    QVERIFY2(combo->geometry().right() < p.window->centralWidget()->width(),
             qPrintable(QStringLiteral("%1 in %2")
                            .arg(combo->geometry().right())
                            .arg(p.window->centralWidget()->width())));
    QVERIFY(combo->geometry().left() > p.find<QWidget>("picToolbar")->geometry().right());
    const qreal scale = std::max(1.0, font.pointSizeF() / 9);
    const int design = Twips::toPixels(Design::infoClient.width(), p.info()->logicalDpiX());
    QCOMPARE(p.info()->designWidth(), int(std::lround(design * scale)));
    // This 800 x 600 screen narrows it beside the main window, by a third at most.
    QVERIFY(p.info()->width() >= p.info()->designWidth() * 2 / 3);
    QPlainTextEdit* box = p.info()->Text1();
    // The design's 9 points in proportion at its own width; narrowed, as large as fits.
    const qreal asked = box->font().pointSizeF();
    if (p.info()->width() == p.info()->designWidth())
        QCOMPARE(asked, 9 * scale);
    else
        QVERIFY2(asked < 9 * scale && asked >= 6 * scale, qPrintable(QString::number(asked)));
    const int room =
        box->viewport()->width() - 2 * int(std::ceil(box->document()->documentMargin()));
    QVERIFY(QFontMetrics(box->font()).horizontalAdvance(QString(35, u'=')) <= room);
}

void WindowsTest::separatorFitsOnOneLine() {
    Program p = startProgram(QDate(2024, 2, 10));
    QPlainTextEdit* box = p.info()->Text1();
    const QString separator(35, QLatin1Char('='));
    QVERIFY(p.info()->text().contains(separator));
    const int room =
        box->viewport()->width() - 2 * int(std::ceil(box->document()->documentMargin()));
    QVERIFY2(QFontMetrics(box->font()).horizontalAdvance(separator) <= room,
             qPrintable(QStringLiteral("%1 in %2 px: %3 px")
                            .arg(QFontInfo(box->font()).family())
                            .arg(room)
                            .arg(QFontMetrics(box->font()).horizontalAdvance(separator))));
    // And so a rule laid out at the box's width, as the box lays it out, is one line.
    QTextLayout layout(separator, box->font());
    layout.setTextOption(box->document()->defaultTextOption());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(room);
    layout.endLayout();
    QCOMPARE(layout.lineCount(), 1);
    // A face that cannot fit it is not taken; too narrow a box shrinks the font instead.
    const QFont narrow = fittingFont(separator, 190, {});
    QVERIFY(QFontMetrics(narrow).horizontalAdvance(separator) <= 190);
    QVERIFY(narrow.pointSizeF() < 9);
}

namespace {
// Counts the paints a widget receives.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

void WindowsTest::scrollBarLeftAloneWhenItsRangeStays() {
    frmInfo info;
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    const TextCollections texts = loadTextCollections();
    QString text = composeDayInfo(2024, 2, 14, texts);
    info.setText(text);
    QApplication::processEvents();
    QScrollBar* bar = info.Text1()->verticalScrollBar();
    PaintCounter barPaints, textPaints;
    bar->installEventFilter(&barPaints);
    info.Text1()->viewport()->installEventFilter(&textPaints);

    // One character of a line on the screen different: the same range, a new text.
    const int maximum = bar->maximum();
    text[text.indexOf(QStringLiteral("年份")) + 1] = u'分';
    info.setText(text);
    QApplication::processEvents();
    QCOMPARE(bar->maximum(), maximum);
    QCOMPARE(barPaints.paints, 0);
    QVERIFY(textPaints.paints > 0);
    QCOMPARE(shownText(info.Text1()),
             QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // A text of another length moves the range: the scroll bar shows it.
    info.setText(QStringLiteral("短"));
    QTRY_VERIFY(bar->maximum() != maximum);
    QTRY_VERIFY(barPaints.paints > 0);
}

namespace {
int threadsOfThisProcess() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
} // namespace

// The tall scroll bar of the text is drawn without waking the toolkit's pooled threads
// (a fill of more than about 96 rows is handed to them on every key), and looks exactly
// as the application's style draws it, on the screen and when grabbed.
void WindowsTest::scrollBarDrawnOnThisThreadAsTheStyleDrawsIt() {
    frmInfo info;
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    const TextCollections texts = loadTextCollections();
    info.setText(composeDayInfo(2024, 2, 14, texts));
    QScrollBar* bar = info.Text1()->verticalScrollBar();
    QVERIFY(bar->height() > 3 * 64);
    bar->setValue(bar->maximum()); // the handle at the bottom
    QApplication::processEvents();

    // Pooled threads stay for half a minute once started; none is left from before.
    QThreadPool::globalInstance()->waitForDone();
    const int threads = threadsOfThisProcess();
    // The next day, as a key gives it: the handle is drawn anew at the top.
    info.setText(composeDayInfo(2024, 2, 15, texts));
    QApplication::processEvents();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(threadsOfThisProcess(), threads);
    // What the window's backing store holds where the bar is.
    const QRect place(bar->mapTo(&info, QPoint(0, 0)), bar->size());
    const QImage shown = info.screen()
                             ->grabWindow(info.winId(), place.x(), place.y(), place.width(),
                                          place.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage grabbed = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The toolkit's own scroll bar in the same state, in the same window.
    QScrollBar plain(Qt::Vertical, &info);
    plain.setRange(bar->minimum(), bar->maximum());
    plain.setPageStep(bar->pageStep());
    plain.setValue(bar->value());
    plain.resize(bar->size());
    const QImage expected = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, expected);
    QCOMPARE(grabbed, expected);
}

namespace {
// The region of every paint of a widget.
class PaintRegions final : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

enum class Before { Shown, Scrolled, Selected };
} // namespace
Q_DECLARE_METATYPE(Before)

void WindowsTest::textRepaintsWhatChanged_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("whole");
    const TextCollections texts = loadTextCollections();
    const auto day = [&texts](int year, int month, int dayOfMonth) {
        return composeDayInfo(year, month, dayOfMonth, texts, nullptr, QDate(2024, 10, 15));
    };
    QTest::newRow("next day") << day(2024, 10, 16) << day(2024, 10, 17) << Before::Shown << false;
    QTest::newRow("next month") << day(2024, 10, 31) << day(2024, 11, 1) << Before::Shown << false;
    QTest::newRow("onto a festival") << day(2024, 2, 9) << day(2024, 2, 10) << Before::Shown
                                     << false;
    // The term's line moves every line below it.
    QTest::newRow("onto a solar term") << day(2024, 2, 3) << day(2024, 2, 4) << Before::Shown
                                       << false;
    QTest::newRow("off a solar term") << day(2024, 2, 4) << day(2024, 2, 5) << Before::Shown
                                      << false;
    // The same lines below, moved down by the wrapped lines of the one above them.
    const QString rule(35, u'=');
    QTest::newRow("a line wraps") << "a\r\nb\r\n" + rule + "\r\nc"
                                  << "a\r\n" + QString(200, u'长') + "\r\n" + rule + "\r\nc"
                                  << Before::Shown << false;
    QTest::newRow("scrolled down") << day(2024, 10, 16) << day(2024, 10, 17) << Before::Scrolled
                                   << true;
    QTest::newRow("with a selection") << day(2024, 10, 16) << day(2024, 10, 17)
                                      << Before::Selected << true;
}

// A new day's text repaints only the lines that changed or moved, unless the box was
// scrolled or held a selection, and what is on the screen is then exactly the new text
// drawn whole.
void WindowsTest::textRepaintsWhatChanged() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(Before, before);
    QFETCH(bool, whole);
    frmInfo info;
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    info.setText(from);
    QPlainTextEdit* box = info.Text1();
    if (before == Before::Scrolled)
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    if (before == Before::Selected) {
        QTextCursor selection(box->document());
        selection.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 8);
        box->setTextCursor(selection);
    }
    QApplication::processEvents();
    QWidget* viewport = box->viewport();
    PaintRegions paints;
    viewport->installEventFilter(&paints);

    info.setText(to);
    QApplication::processEvents();
    QVERIFY(!paints.painted.isEmpty());
    // The first line, a rule every day has, is repainted only with everything else.
    const QPoint firstLine = box->cursorRect(QTextCursor(box->document())).center();
    QCOMPARE(paints.painted.contains(firstLine), whole);
    QCOMPARE((QRegion(viewport->rect()) - paints.painted).isEmpty(), whole);

    const QRect place(viewport->mapTo(&info, QPoint(0, 0)), viewport->size());
    const QImage shown = info.screen()
                             ->grabWindow(info.winId(), place.x(), place.y(), place.width(),
                                          place.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, viewport->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

void WindowsTest::textReplacedLineByLine_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("a middle line") << "a\r\nb\r\nc"
                                   << "a\r\nx\r\nc";
    QTest::newRow("the first line") << "a\r\nb\r\nc"
                                    << "x\r\nb\r\nc";
    QTest::newRow("the last line") << "a\r\nb\r\nc"
                                   << "a\r\nb\r\nx";
    QTest::newRow("lines added at the end") << "a\r\nb"
                                            << "a\r\nb\r\nc\r\nd";
    QTest::newRow("lines added at the start") << "b\r\nc"
                                              << "a\r\nb\r\nc";
    QTest::newRow("lines added inside") << "a\r\nd"
                                        << "a\r\nb\r\nc\r\nd";
    QTest::newRow("lines removed inside") << "a\r\nb\r\nc\r\nd"
                                          << "a\r\nd";
    QTest::newRow("the first lines removed") << "a\r\nb\r\nc"
                                             << "c";
    QTest::newRow("the last lines removed") << "a\r\nb\r\nc"
                                            << "a";
    QTest::newRow("every line different") << "a\r\nb"
                                          << "x\r\ny\r\nz";
    QTest::newRow("repeated lines, one fewer") << "a\r\na\r\na"
                                               << "a\r\na";
    QTest::newRow("repeated lines, one more") << "a\r\na"
                                              << "a\r\na\r\na";
    QTest::newRow("emptied") << "a\r\nb"
                             << "";
    QTest::newRow("from empty") << ""
                                << "a\r\nb";
    QTest::newRow("empty lines and a last break") << "a\r\n\r\nb"
                                                  << "a\r\nb\r\n";
    QTest::newRow("only breaks") << "\r\n\r\n"
                                 << "\r\n";
    QTest::newRow("a lone CR, which the box also breaks at") << "a\rb\r\nc"
                                                             << "a\rx\r\nc";
    QTest::newRow("a lone LF inside a record") << "a\r\nb\nc\r\nd"
                                               << "a\r\nb\ny\r\nd";
}

// The box shows exactly the new text however little or much of it changed, from its start
// and with nothing selected.
void WindowsTest::textReplacedLineByLine() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    frmInfo info;
    info.setText(before);
    QPlainTextEdit* box = info.Text1();
    box->selectAll();
    info.setText(after);
    QString expected = after;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QCOMPARE(box->toPlainText(), expected);
    QCOMPARE(box->document()->blockCount(), int(expected.count(u'\n')) + 1);
    QCOMPARE(info.text(), after);
    QVERIFY(!box->textCursor().hasSelection());
    QCOMPARE(box->textCursor().position(), 0);
}

// Paging to the next day replaces its own lines and leaves the star sign's and the
// animal's records as they were laid out; the new day is shown from its start.
void WindowsTest::nextDayKeepsTheSharedRecords() {
    frmInfo info;
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    const TextCollections texts = loadTextCollections();
    info.setText(composeDayInfo(2024, 2, 14, texts));
    QScrollBar* bar = info.Text1()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTextDocument* document = info.Text1()->document();
    int from = -1, added = -1;
    connect(document, &QTextDocument::contentsChange, this, [&](int at, int, int charsAdded) {
        from = at;
        added = charsAdded;
    });
    const QString next = composeDayInfo(2024, 2, 15, texts);
    info.setText(next);
    QCOMPARE(shownText(info.Text1()),
             QString(next).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const int animal = int(info.Text1()->toPlainText().indexOf(QStringLiteral("属相：")));
    QVERIFY(animal > 0);
    QVERIFY(from > 0);
    QVERIFY2(from + added < animal,
             qPrintable(QStringLiteral("changed %1..%2, the animal's records from %3")
                            .arg(from)
                            .arg(from + added)
                            .arg(animal)));
    QCOMPARE(bar->value(), 0);
}

// A text that differs from its first line on goes in without carrying the box's cursor
// along: a cursor taken to the end and put back lays out every line it passed.
void WindowsTest::newFirstLinesLeaveTheCursorAtTheStart() {
    frmInfo info;
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    const TextCollections texts = loadTextCollections();
    info.setText(composeDayInfo(2024, 2, 14, texts));
    QPlainTextEdit* box = info.Text1();
    QList<int> positions; // where the cursor is each time the box reports it changed
    connect(box, &QPlainTextEdit::cursorPositionChanged, this,
            [&positions, box] { positions << box->textCursor().position(); });
    for (const QString& text : {QStringLiteral("x\r\n") + composeDayInfo(2024, 2, 15, texts),
                                composeDayInfo(2024, 10, 15, texts)}) {
        info.setText(text);
        QCOMPARE(shownText(box), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    QCOMPARE(positions, QList<int>(positions.size(), 0));
    QCOMPARE(box->textCursor().position(), 0);
}

void WindowsTest::sameDayTextIsNotSetAgain() {
    Program p = startProgram(QDate(2024, 2, 14));
    QTextDocument* document = p.info()->Text1()->document();
    const int revision = document->revision();
    QTest::keyClick(p.grid(), Qt::Key_A); // redraws, nothing moves
    QCOMPARE(document->revision(), revision);
    QTest::keyClick(p.grid(), Qt::Key_Right);
    QVERIFY(document->revision() != revision);
}

void WindowsTest::buttonsFromMaximizedRestoreFirst() {
    Program p = startProgram(QDate(2024, 2, 14));
    const QSize normal = p.window->frameGeometry().size();
    const int infoWidth = p.info()->frameGeometry().width();
    const QRect available = screenRect(p);

    // "←": back to the normal window, the information window hidden, the main window
    // centred alone on the screen.
    // (The restored size may come later, as from a window manager: the act waits for it.)
    p.window->showMaximized();
    QTest::mouseClick(p.find<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(p.window->windowState() & Qt::WindowMaximized, Qt::WindowStates());
    QTRY_VERIFY(p.window->infoHidden());
    QVERIFY(!p.info()->isVisible());
    QCOMPARE(p.window->frameGeometry().size(), normal);
    QCOMPARE(p.window->frameGeometry().topLeft(), centredTopLeft(available, normal, 0, true));
    QTest::mouseClick(p.find<QPushButton>("Command2"), Qt::LeftButton);
    QVERIFY(p.info()->isVisible());

    // "↗": back to the normal window, then enlarged; the next click gives the normal size.
    p.window->showMaximized();
    QTest::mouseClick(p.find<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(p.window->windowState() & Qt::WindowMaximized, Qt::WindowStates());
    QTRY_VERIFY(p.window->enlarged());
    QVERIFY(p.info()->isVisible());
    QVERIFY(available.contains(p.window->frameGeometry()));
    QCOMPARE(p.info()->frameGeometry(), dockedInfoFrame(p.window->frameGeometry(), infoWidth));
    QTest::mouseClick(p.find<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(p.window->frameGeometry().size(), normal);
}

void WindowsTest::keysAndMenuItems_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("reached");
    // Today is 2024-02-14 in every row.
    QTest::newRow("today") << "mnuCalendarToday" << QKeySequence(Qt::Key_Home) << QDate(2031, 7, 19)
                           << "2024-2-14";
    QTest::newRow("today from a year outside the tables")
        << "mnuCalendarToday" << QKeySequence(Qt::Key_Home) << QDate(1850, 1, 1) << "2024-2-14";
    QTest::newRow("previous year")
        << "mnuCalendarLastYear" << QKeySequence(Qt::CTRL | Qt::Key_PageUp) << QDate(2024, 3, 15)
        << "2023-3-1";
    QTest::newRow("next year") << "mnuCalendarNextYear" << QKeySequence(Qt::CTRL | Qt::Key_PageDown)
                               << QDate(2024, 2, 29) << "2025-2-1";
    QTest::newRow("previous year held at 1901")
        << "mnuCalendarLastYear" << QKeySequence(Qt::CTRL | Qt::Key_PageUp) << QDate(1901, 5, 20)
        << "1901-5-1";
    QTest::newRow("next year held at 2100")
        << "mnuCalendarNextYear" << QKeySequence(Qt::CTRL | Qt::Key_PageDown) << QDate(2100, 12, 31)
        << "2100-12-1";
}

void WindowsTest::keysAndMenuItems() {
    QFETCH(QString, item);
    QFETCH(QKeySequence, key);
    QFETCH(QDate, from);
    QFETCH(QString, reached);
    Program p = startProgram(QDate(2024, 2, 14));
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    auto* action = p.find<QAction>(item);
    QCOMPARE(action->shortcut(), key);
    // The key, pressed on the grid, and the item, chosen from the menu, do the same.
    p.window->showDate(from.year(), from.month(), from.day());
    QTest::keySequence(p.grid(), key);
    QCOMPARE(dateText(p.window->dateState()), reached);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.grid()));
    p.window->showDate(from.year(), from.month(), from.day());
    action->trigger();
    QCOMPARE(dateText(p.window->dateState()), reached);
}

// The agenda's file and account items have keys, and no key of the window's items does
// two things (Qt would then do neither and only report the ambiguity).
void WindowsTest::agendaShortcutsAreTheirOwn() {
    Program p = startProgram(QDate(2024, 2, 14));
    const struct {
        const char* item;
        QKeySequence key;
    } agendaKeys[] = {{"mnuAgendaImport", QKeySequence(Qt::CTRL | Qt::Key_I)},
                      {"mnuAgendaExport", QKeySequence(Qt::CTRL | Qt::Key_E)},
                      {"mnuAgendaAccounts", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}};
    for (const auto& expected : agendaKeys)
        QCOMPARE(p.find<QAction>(expected.item)->shortcut(), expected.key);

    QHash<QKeySequence, QString> owner;
    QList<QAction*> actions = p.window->findChildren<QAction*>();
    actions += p.info()->findChildren<QAction*>();
    for (const QAction* action : std::as_const(actions)) {
        for (const QKeySequence& key : action->shortcuts()) {
            const QString name = action->objectName().isEmpty() ? action->text()
                                                                : action->objectName();
            const QString before = owner.value(key, name);
            QVERIFY2(before == name, qPrintable(QStringLiteral("%1 is the key of both %2 and %3")
                                                    .arg(key.toString(), before, name)));
            owner.insert(key, name);
        }
    }
    // The other items were looked at too.
    QCOMPARE(owner.value(QKeySequence(Qt::CTRL | Qt::Key_G)), QStringLiteral("mnuCalendarGoTo"));
    QCOMPARE(owner.value(QKeySequence(Qt::CTRL | Qt::Key_N)), QStringLiteral("mnuAgendaNew"));
}

// A copy of Alt posted just after its menu opened (a screen reader has seen the key) leaves
// the menu open; an Alt pressed later closes it as usual. Only the modifier's copy is held.
void WindowsTest::lateAltKeepsTheMenuOpen() {
    QVERIFY(isLateMenuModifier(QEvent::KeyPress, Qt::Key_Alt, false, 20));
    QVERIFY(isLateMenuModifier(QEvent::KeyRelease, Qt::Key_Meta, false, 0));
    QVERIFY(!isLateMenuModifier(QEvent::KeyPress, Qt::Key_Alt, true, 20)); // from the keyboard
    QVERIFY(!isLateMenuModifier(QEvent::KeyPress, Qt::Key_I, false, 20));  // an item's letter
    QVERIFY(!isLateMenuModifier(QEvent::KeyPress, Qt::Key_Alt, false, -1)); // never shown

    Program p = startProgram(QDate(2024, 2, 14));
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    auto* menu = p.find<QMenu>("mnuAgenda");
    menu->popup(p.window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(menu->isVisible());
    QKeyEvent late(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(menu, &late);
    QVERIFY(menu->isVisible());
    QTest::qWait(400);
    QKeyEvent pressed(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(menu, &pressed);
    QTRY_VERIFY(!menu->isVisible());
}

void WindowsTest::enlargeFromTheKeyboard() {
    Program p = startProgram(QDate(2024, 2, 14));
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    auto* item = p.find<QAction>("mnuViewEnlarge");
    auto* command1 = p.find<QPushButton>("Command1");
    auto* command2 = p.find<QPushButton>("Command2");
    const QSize normal = p.window->frameGeometry().size();
    const QSize frameExtra = normal - p.window->size();
    QCOMPARE(command1->toolTip(), QStringLiteral("放大窗口"));
    QCOMPARE(command2->toolTip(), QStringLiteral("隐藏日程信息"));

    QTest::keySequence(p.grid(), item->shortcut());
    QVERIFY(p.window->enlarged());
    QVERIFY(item->isChecked());
    QCOMPARE(p.window->frameGeometry().size(),
             enlargedFrameSize(screenRect(p).size(), p.info()->frameGeometry().width(), false)
                 .expandedTo(p.window->minimumSize() + frameExtra));
    QCOMPARE(command1->toolTip(), QStringLiteral("恢复窗口大小"));
    // The button and the item are one toggle: the button restores, the tick follows.
    command1->click();
    QVERIFY(!p.window->enlarged());
    QVERIFY(!item->isChecked());
    QCOMPARE(p.window->frameGeometry().size(), normal);
    QCOMPARE(command1->toolTip(), QStringLiteral("放大窗口"));
    item->trigger();
    QVERIFY(p.window->enlarged() && item->isChecked());
    item->trigger();
    QVERIFY(!p.window->enlarged() && !item->isChecked());
    QCOMPARE(p.window->frameGeometry().size(), normal);

    command2->click();
    QCOMPARE(command2->toolTip(), QStringLiteral("显示日程信息"));
    // The information window's keys are there only while it is shown.
    QVERIFY(!p.find<QAction>("mnuViewGoToInfo")->isEnabled());
    command2->click();
    QCOMPARE(command2->toolTip(), QStringLiteral("隐藏日程信息"));
    QVERIFY(p.find<QAction>("mnuViewGoToInfo")->isEnabled());
}

void WindowsTest::closedFontChooserIgnoresStrayKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    const int none = Qt::NoModifier;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << false;
    QTest::newRow("End") << int(Qt::Key_End) << none << false;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << false;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << false;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << false;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << true;
    QTest::newRow("a typed letter") << int(Qt::Key_W) << none << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << true;
}

// Each stray key on the closed box leaves the font, the saved choice, the box and the
// date as they were (Home is not the today key there); the keys that would choose open
// the list instead.
void WindowsTest::closedFontChooserIgnoresStrayKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    Program p = startProgram(QDate(2024, 2, 14),
                             {"AR PL UMing CN", "Noto Serif CJK SC", "WenQuanYi Zen Hei"});
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    auto* combo = p.find<QComboBox>("Combo1");
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    p.window->showDate(2030, 6, 9);
    const QString font = p.grid()->FontName();
    const QString saved = p.settings->open()->value("grid/font").toString();
    combo->setFocus(Qt::TabFocusReason);

    // QTest offers the key to the window's shortcuts first, as a real key press does.
    QTest::keyClick(combo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(combo->view()->isVisible(), opens);
    combo->hidePopup();
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(p.grid()->FontName(), font);
    QCOMPARE(p.settings->open()->value("grid/font").toString(), saved);
    QCOMPARE(dateText(p.window->dateState()), QString("2030-6-9"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(combo));
}

void WindowsTest::fontChosenFromTheOpenList() {
    Program p = startProgram(QDate(2024, 2, 14), {"AR PL UMing CN", "Noto Serif CJK SC"});
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    auto* combo = p.find<QComboBox>("Combo1");
    const int before = 0;
    const int other = 1;
    combo->setCurrentIndex(before);
    emit combo->activated(before);
    combo->setFocus(Qt::TabFocusReason);
    // A chord with Ctrl is still the window's shortcut there: the next year.
    QTest::keyClick(combo, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(dateText(p.window->dateState()), QString("2025-2-1"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(combo));
    QTest::keyClick(combo, Qt::Key_Down);
    QVERIFY(QTest::qWaitFor([combo] { return combo->view()->isVisible(); }));
    QWidget* list = combo->view();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(p.grid()->FontName(), combo->itemText(before)); // moving in the list is no choice
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([combo] { return !combo->view()->isVisible(); }));
    QCOMPARE(combo->currentIndex(), other);
    QCOMPARE(p.grid()->FontName(), combo->itemText(other));
    QCOMPARE(p.settings->open()->value("grid/font").toString(), combo->itemText(other));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.grid()));
}

void WindowsTest::wheelOverTheGridMovesMonths() {
    Program p = startProgram(QDate(2024, 2, 14));
    const auto turn = [&p](int delta) {
        const QPointF at = p.grid()->rect().center();
        QWheelEvent wheel(at, p.grid()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(p.grid(), &wheel);
    };
    turn(-120); // towards the user: the next month, its 1st
    QCOMPARE(dateText(p.window->dateState()), QString("2024-3-1"));
    turn(120);
    turn(120);
    QCOMPARE(dateText(p.window->dateState()), QString("2024-1-1"));
    for (int i = 0; i < 7; ++i)
        turn(-15); // a high-resolution wheel: no move before a whole notch
    QCOMPARE(dateText(p.window->dateState()), QString("2024-1-1"));
    turn(-15);
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-1"));
    // Two notches at once are two Page Ups, also where the year is held at its edge.
    p.window->showDate(1901, 1, 20);
    QTest::keyClick(p.grid(), Qt::Key_PageUp);
    QTest::keyClick(p.grid(), Qt::Key_PageUp);
    const QString byKeys = dateText(p.window->dateState());
    p.window->showDate(1901, 1, 20);
    turn(240);
    QCOMPARE(dateText(p.window->dateState()), byKeys);
}

void WindowsTest::keysReachTheInformationWindow() {
    Program p = startProgram(QDate(2024, 2, 14));
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    QTest::keyClick(p.grid(), Qt::Key_F6);
    QVERIFY(QTest::qWaitFor([&p] { return QApplication::focusWidget() == p.info()->Text1(); }));
    // The keys are the text's: the grid does not move.
    QTest::keyClick(p.info()->Text1(), Qt::Key_Right);
    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-14"));
    // F6 goes back and forth; Escape goes back.
    for (Qt::Key back : {Qt::Key_F6, Qt::Key_Escape}) {
        QTest::keyClick(p.info()->Text1(), back);
        QVERIFY(QTest::qWaitFor([&p] { return QApplication::focusWidget() == p.grid(); }));
        QTest::keyClick(p.grid(), Qt::Key_F6);
        QVERIFY(QTest::qWaitFor([&p] { return QApplication::focusWidget() == p.info()->Text1(); }));
    }
}

// Once the text has the keys, the reading keys move the view (and the caret to where it
// then shows) instead of the grid's month and day; Shift+F10 opens the text's menu.
void WindowsTest::readingKeysScrollTheInformationText() {
    Program p = startProgram(QDate(2024, 2, 14));
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    QTest::keyClick(p.grid(), Qt::Key_F6);
    QPlainTextEdit* text = p.info()->Text1();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == text; }));
    QScrollBar* bar = text->verticalScrollBar();
    QVERIFY2(bar->maximum() > 2 * bar->pageStep(), "the day's text is more than two screens long");
    const int height = text->viewport()->height();
    // Where the line at `y` of the view starts in the text.
    const auto lineStart = [text](int y) {
        QTextCursor at = text->cursorForPosition(QPoint(0, y));
        at.movePosition(QTextCursor::StartOfLine);
        return at.position();
    };
    const auto caretShown = [text] {
        const QRect caret = text->cursorRect();
        return caret.top() >= 0 && caret.bottom() < text->viewport()->height();
    };
    const auto grid = [&p] { return dateText(p.window->dateState()); };
    // A page on, the last line shown comes to the top, twice: no line is skipped.
    for (int page = 0; page < 2; ++page) {
        const int bottom = lineStart(height - 1);
        QTest::keyClick(text, Qt::Key_PageDown);
        QCOMPARE(lineStart(1), bottom);
        QVERIFY(caretShown());
        QCOMPARE(text->textCursor().position(), bottom);
    }
    // A page back, the first line shown is still shown, near the bottom.
    const int top = lineStart(1);
    QTest::keyClick(text, Qt::Key_PageUp);
    QVERIFY(lineStart(1) < top);
    const QRect wasTop = text->cursorRect(QTextCursor([&] { QTextCursor c(text->document()); c.setPosition(top); return c; }()));
    QVERIFY2(wasTop.top() >= height / 2 && wasTop.bottom() < height, qPrintable(QString::number(wasTop.top())));
    QVERIFY(caretShown());
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool toEnd;
    } ends[] = {{"End", Qt::Key_End, Qt::NoModifier, true},
                {"Home", Qt::Key_Home, Qt::NoModifier, false},
                {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, true},
                {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, false}};
    for (const auto& step : ends) {
        QTest::keyClick(text, step.key, step.modifiers);
        QVERIFY2(bar->value() == (step.toEnd ? bar->maximum() : 0), step.name);
        QVERIFY2(step.toEnd ? text->textCursor().atEnd() : text->textCursor().atStart(), step.name);
        QVERIFY2(caretShown(), step.name);
    }
    // None of these reached the grid (Page Up/Down turn its month, Home goes to today).
    QCOMPARE(grid(), QString("2024-2-14"));
    // Down on the last line shown moves the view on; on a line scrolled away it brings
    // the caret back into the view first.
    while (text->cursorRect().bottom() + text->cursorRect().height() < text->viewport()->height())
        QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(text, Qt::Key_Down);
    QVERIFY(bar->value() > 0);
    QVERIFY(caretShown());
    bar->setValue(bar->maximum() / 2);
    QVERIFY(!caretShown());
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(bar->value(), bar->maximum() / 2);
    QVERIFY(caretShown());
    // Ctrl+Page Down is still the next year.
    QTest::keyClick(text, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(p.window->dateState().iYear, 2025);

    // Shift+F10 opens the menu of the text at the caret.
    QTest::keyClick(text, Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    }));
    QVERIFY(!menu->actions().isEmpty());
    menu->close();
}

void WindowsTest::listWordsAreHeldTogether_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown"); // "+" stands for the word joiner
    QTest::newRow("宜") << QStringLiteral("宜：祭祀 沐浴 进人口") << QStringLiteral("宜+：+祭+祀 沐+浴 进+人+口");
    QTest::newRow("gods") << QStringLiteral("吉神宜趋：天德 月德 天恩") << QStringLiteral("吉+神+宜+趋+：+天+德 月+德 天+恩");
    QTest::newRow("two parts: a date") << QStringLiteral("2024年2月14日 星期三") << QStringLiteral("2024年2月14日 星期三");
    QTest::newRow("prose with spaces") << QStringLiteral("今天是一个适合出门走走的好日子 天气 晴")
                                       << QStringLiteral("今天是一个适合出门走走的好日子 天气 晴");
    QTest::newRow("no spaces") << QStringLiteral("属相：龙") << QStringLiteral("属相：龙");
    QTest::newRow("empty") << QString() << QString();
}

void WindowsTest::listWordsAreHeldTogether() {
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(wordsHeldTogether(line), shown.replace(u'+', QChar(kWordJoiner)));
}

// In the box as laid out, a list line that wraps breaks at a space, and what is copied is
// the text without the joiners.
void WindowsTest::listLinesWrapOnlyBetweenWords() {
    frmInfo info;
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    const TextCollections texts = loadTextCollections();
    int wrapped = 0;
    for (int day = 1; day <= 29; ++day) {
        info.setText(composeDayInfo(2024, 2, day, texts));
        QTextDocument* document = info.Text1()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QString line = block.text();
            if (!line.startsWith(QStringLiteral("宜")) && !line.startsWith(QStringLiteral("忌")))
                continue;
            document->documentLayout()->blockBoundingRect(block); // laid out
            QTextLayout* layout = block.layout();
            for (int n = 1; n < layout->lineCount(); ++n) {
                const int at = layout->lineAt(n).textStart();
                QVERIFY2(line[at - 1] == u' ' || line[at] == u' ',
                         qPrintable(QStringLiteral("2024-2-%1: %2|%3").arg(day).arg(line.left(at), line.mid(at))));
            }
            wrapped += layout->lineCount() > 1;
        }
    }
    QVERIFY2(wrapped > 0, "some list line of February 2024 is longer than the box is wide");
    info.Text1()->selectAll();
    info.Text1()->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(info.text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void WindowsTest::exitItemClosesTheProgram() {
    Program p = startProgram(QDate(2024, 2, 14));
    auto* exit = p.find<QAction>("mnuCalendarExit");
    QCOMPARE(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QVERIFY(p.find<QMenu>("mnuCalendar")->actions().contains(exit));
    QPointer<frmInfo> info = p.info();
    exit->trigger();
    QVERIFY(!p.window->isVisible());
    QVERIFY(!info->isVisible());
}

// Where windows cannot be placed (native Wayland) the information window is a pane at the
// main window's right: shown, hidden and reached as the docked window is, the window
// growing and shrinking by it, the keys staying the grid's.
void WindowsTest::theInformationPaneWhereWindowsCannotBePlaced() {
    Program p = startedProgram(makeProgram(QDate(2024, 2, 14), {}, PairMode::Embedded));
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    frmInfo* pane = p.info();
    QWidget* client = p.window->centralWidget();
    const int paneWidth = Twips::toPixels(Design::infoClient, p.window->logicalDpiX()).width();
    const auto paneOnTheRight = [&] {
        return pane->parentWidget() == client && pane->isVisible() &&
               pane->geometry() ==
                   QRect(client->width() - paneWidth, 0, paneWidth, client->height()) &&
               p.grid()->geometry().right() < pane->x() &&
               p.find<QPushButton>("Command2")->geometry().right() < pane->x();
    };
    QVERIFY(!pane->isWindow());
    QVERIFY(paneOnTheRight());
    QCOMPARE(p.window->minimumSize().width(), p.window->minimumClientSize().width() + paneWidth);
    const QSize shown = p.window->size();
    const int gridWidth = p.grid()->width();

    auto* showInfo = p.find<QAction>("mnuViewShowInfo");
    auto* command2 = p.find<QPushButton>("Command2");
    const auto right = [&p](const QString& after) {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.grid()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(dateText(p.window->dateState()), after);
    };
    showInfo->trigger();
    QVERIFY(!pane->isVisible());
    QVERIFY(!showInfo->isChecked());
    QCOMPARE(command2->text(), QStringLiteral("→"));
    QCOMPARE(p.window->size(), shown - QSize(paneWidth, 0));
    QCOMPARE(p.grid()->width(), gridWidth);
    QCOMPARE(p.window->minimumSize().width(), p.window->minimumClientSize().width());
    right(QStringLiteral("2024-2-15"));
    QTest::qWait(50); // the settle timer leaves a hidden pane hidden
    QVERIFY(!pane->isVisible());
    showInfo->trigger();
    QVERIFY(showInfo->isChecked());
    QCOMPARE(p.window->size(), shown);
    QVERIFY(paneOnTheRight());
    right(QStringLiteral("2024-2-16"));

    // F6 takes the keys into the pane's text and back, Escape too.
    for (Qt::Key back : {Qt::Key_F6, Qt::Key_Escape}) {
        QTest::keyClick(p.grid(), Qt::Key_F6);
        QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == pane->Text1(); }));
        QTest::keyClick(pane->Text1(), Qt::Key_Right);
        QCOMPARE(dateText(p.window->dateState()), QString("2024-2-16"));
        QTest::keyClick(pane->Text1(), back);
        QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == p.grid(); }));
    }
    // Escape on the grid is not the pane's.
    QTest::keyClick(p.grid(), Qt::Key_Escape);
    right(QStringLiteral("2024-2-17"));

    // Enlarged, the one window spans what the docked pair spans; hiding the pane then
    // gives the grid its room, and the restore comes back to the grid's own size.
    auto* command1 = p.find<QPushButton>("Command1");
    const QSize frameExtra = p.window->frameGeometry().size() - p.window->size();
    QTest::mouseClick(command1, Qt::LeftButton);
    // Never below the least size, as the docked pair.
    const QSize enlarged = enlargedFrameSize(screenRect(p).size(), 0, true)
                               .expandedTo(p.window->minimumSize() + frameExtra);
    QCOMPARE(p.window->frameGeometry().size(), enlarged);
    QVERIFY(screenRect(p).contains(p.window->frameGeometry()));
    QVERIFY(paneOnTheRight());
    QTest::mouseClick(command2, Qt::LeftButton);
    QCOMPARE(p.window->frameGeometry().size(), enlarged);
    QCOMPARE(p.grid()->width(), client->width());
    QTest::mouseClick(command1, Qt::LeftButton);
    QCOMPARE(p.window->size(), shown - QSize(paneWidth, 0));
    QTest::mouseClick(command2, Qt::LeftButton);
    QCOMPARE(p.window->size(), shown);
    QVERIFY(paneOnTheRight());
    QCOMPARE(p.window->frameGeometry().size() - p.window->size(), frameExtra);
    right(QStringLiteral("2024-2-18"));
}

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
