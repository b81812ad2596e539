// The two windows driven as a user drives them, on the offscreen platform: start-up and
// the font list, keys, clicks, the toolbar and menus, enlarge, hide and show, docking,
// minimizing, closing, and a system date outside the calendar's tables.
#include "engine/clsDate.h"
#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/Clock.h"
#include "ui/main/FontSource.h"
#include "ui/main/MonthGrid.h"
#include "ui/main/PictureBox.h"
#include "ui/main/WebLinks.h"
#include "ui/main/WindowLayout.h"
#include "ui/main/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// A font list of the test's own; `onName` runs as each name is taken.
class ListFonts final : public FontSource {
public:
    explicit ListFonts(QStringList names) : names_(std::move(names)) {}
    int count() const override { return int(names_.size()); }
    QString name(int index) const override {
        if (onName)
            onName(index);
        return names_.value(index);
    }
    std::function<void(int)> onName;

private:
    QStringList names_;
};

struct Program {
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<ListFonts> fonts;
    std::shared_ptr<QList<QUrl>> opened = std::make_shared<QList<QUrl>>();
    std::unique_ptr<frmMain> window;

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

// Builds the main window for a given today and font list; Load is left to the test.
Program makeProgram(QDate today, QStringList fonts = {}) {
    Program p;
    p.clock = std::make_shared<FixedClock>(today);
    p.fonts = std::make_shared<ListFonts>(std::move(fonts));
    frmMain::Services services;
    services.clock = p.clock;
    services.fonts = p.fonts;
    auto opened = p.opened;
    services.openUrl = [opened](const QUrl& url) {
        opened->append(url);
        return true;
    };
    p.window = std::make_unique<frmMain>(services);
    return p;
}

Program startProgram(QDate today, QStringList fonts = {}) {
    Program p = makeProgram(today, std::move(fonts));
    p.window->Load();
    return p;
}

QString dateText(const DateState& s) {
    return QStringLiteral("%1-%2-%3").arg(s.iYear).arg(s.iMonth).arg(s.iDay);
}

// Centre of the cell of a day in the grid as last drawn.
QPoint cellCentre(const Program& p, int day) {
    const DateState s = p.window->dateState();
    const int index = monthOffset(s.iYear, s.iMonth) + day - 1;
    const float H = p.grid()->TextHeight(QStringLiteral("星期"));
    return QPoint(int((index % 7 + 0.5f) * p.window->sngCellWidth()),
                  int(H + 6 + (index / 7 + 0.5f) * p.window->sngCellHeight()));
}

// Leaves a mark in the grid's drawing, to tell later whether the grid was redrawn.
const QColor kMark(1, 2, 3);
const QPoint kMarkAt(200, 150);
void mark(const Program& p) {
    p.grid()->setForeColor(kMark);
    p.grid()->FillRect(kMarkAt, kMarkAt + QPointF(3, 3));
}
bool marked(const Program& p) {
    return p.grid()->image().pixelColor(kMarkAt + QPoint(1, 1)) == kMark;
}

QRect screenRect(const Program& p) {
    return p.window->screen()->geometry();
}

} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void startUpShowsTodayCentredAndDocked();
    void fontListIsFilteredSortedAndSelectsTheGridFont();
    void fontListingShowsProgress();
    void choosingAFontRedrawsInItKeepingItsSize();
    void keys_data();
    void keys();
    void keysRedrawEvenWhenNothingMoves();
    void clicksOnDaysBlankCellsAndTheHeader();
    void toolbarAndMenuMoves_data();
    void toolbarAndMenuMoves();
    void enlargeAndRestore();
    void hideAndShowTheInformationWindow();
    void dockingFollowsMovesAndResizes();
    void neverSmallerThanAtStart();
    void minimizingHidesTheInformationWindow();
    void buttonsHandTheFocusBackToTheGrid();
    void informationWindowRefusesTheUsersClose();
    void closeDuringTheFontListing();
    void closeDuringTheFontSelection();
    void systemDateOutsideTheTables_data();
    void systemDateOutsideTheTables();
    void webLinksMinimizeAndOpen();
    void gridPixels();
};

void WindowsTest::startUpShowsTodayCentredAndDocked() {
    Program p = makeProgram(QDate(2024, 2, 14));
    const QSize before = p.window->size();
    p.window->Load();

    QCOMPARE(dateText(p.window->dateState()), QString("2024-2-14"));
    const QString title = QStringLiteral("2024年2月14日 星期三  甲辰(龙) 一月初五");
    QCOMPARE(p.title(), title);
    QCOMPARE(p.find<QLabel>("Label2")->text(), title);
    QCOMPARE(p.window->windowTitle(), mainWindowCaption(title));

    clsDate oracleDate;
    QCOMPARE(p.info()->text(), composeDayInfo(oracleDate, 2024, 2, 14, loadTextCollections()));
    QVERIFY(p.info()->isVisible());
    QVERIFY(p.window->isVisible());
    QCOMPARE(p.info()->windowTitle(), QStringLiteral("↓ 日程信息"));

    // Design client area and grid at this DPI.
    const double dpi = p.window->logicalDpiX();
    QCOMPARE(p.window->centralWidget()->size(), Twips::toPixels(Design::mainClient, dpi));
    QCOMPARE(p.grid()->geometry(), QRect(0, Twips::toPixels(1200, dpi), Twips::toPixels(6855, dpi),
                                         Twips::toPixels(3405, dpi)));
    QCOMPARE(p.window->minimumClientSize(), before);
    QCOMPARE(p.window->minimumSize(), before);

    // Centred as a pair, the information window against the right edge.
    const QRect mainFrame = p.window->frameGeometry();
    const QRect infoFrame = p.info()->frameGeometry();
    QCOMPARE(mainFrame.topLeft(),
             centredTopLeft(screenRect(p), mainFrame.size(), infoFrame.width(), false));
    QCOMPARE(infoFrame, dockedInfoFrame(mainFrame, infoFrame.width()));
    QCOMPARE(p.info()->width(), Twips::toPixels(Design::infoClient, dpi).width());
    QCOMPARE(infoFrame.height(), mainFrame.height());

    QCOMPARE(p.find<QAction>("mnuCalendarLastMonth")->text(),
             QStringLiteral("上个月(&A)\tPage Up"));
    QCOMPARE(p.find<QAction>("mnuCalendarNextMonth")->text(),
             QStringLiteral("下个月(&E)\tPage Down"));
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
    QCOMPARE(tips, QStringList({"上一年", "上一月", "下一月", "下一年", "转到今天"}));
    QCOMPARE(p.find<QLabel>("Image1")->pixmap().size(), QSize(48, 48));
    QCOMPARE(p.find<QPushButton>("Command1")->text(), QStringLiteral("↗"));
    QCOMPARE(p.find<QPushButton>("Command2")->text(), QStringLiteral("←"));
}

void WindowsTest::fontListIsFilteredSortedAndSelectsTheGridFont() {
    Program p = makeProgram(QDate(2024, 2, 14));
    const QString gridFont = p.grid()->FontName();
    p.fonts =
        std::make_shared<ListFonts>(QStringList{"Zeta", "Webdings", gridFont, "alpha", "MS Gothic",
                                                "Beta Bold", "@Vertical", "Arial Black", "beta"});
    frmMain::Services services;
    services.clock = p.clock;
    services.fonts = p.fonts;
    p.window = std::make_unique<frmMain>(services);
    p.window->Load();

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
    Program p = makeProgram(QDate(2024, 2, 14), {"One", "Two", "Three"});
    QStringList captions;
    connect(p.info(), &QWidget::windowTitleChanged, p.info(),
            [&captions](const QString& caption) { captions << caption; });
    bool disabledWhileListing = true;
    p.fonts->onName = [&](int) {
        disabledWhileListing &= !p.find<QComboBox>("Combo1")->isEnabled();
    };
    p.window->Load();
    QCOMPARE(captions, QStringList({"↙ 正在处理字体……1/3", "↙ 正在处理字体……2/3",
                                    "↙ 正在处理字体……3/3", "↓ 日程信息"}));
    QVERIFY(disabledWhileListing);
    // The grid font is not among them: nothing is selected.
    QCOMPARE(p.find<QComboBox>("Combo1")->currentIndex(), -1);
    QVERIFY(p.find<QComboBox>("Combo1")->isEnabled());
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
    QVERIFY(!p.grid()->FontBold());
    QVERIFY(!marked(p));
}

void WindowsTest::keys_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("title");
    QTest::newRow("Right across the month") << QDate(2024, 1, 31) << int(Qt::Key_Right) << 0
                                            << "2024年2月1日 星期四  癸卯(兔) 十二月廿二";
    QTest::newRow("Shift+Down acts as Down")
        << QDate(2024, 1, 28) << int(Qt::Key_Down) << int(Qt::ShiftModifier)
        << "2024年2月1日 星期四  癸卯(兔) 十二月廿二";
    QTest::newRow("Left into a leap February")
        << QDate(2024, 3, 1) << int(Qt::Key_Left) << 0 << "2024年2月29日 星期四  甲辰(龙) 一月二十";
    QTest::newRow("Ctrl+Up") << QDate(2023, 3, 3) << int(Qt::Key_Up) << int(Qt::ControlModifier)
                             << "2023年2月28日 星期二  癸卯(兔) 二月初九";
    QTest::newRow("Page Down") << QDate(2024, 1, 31) << int(Qt::Key_PageDown) << 0
                               << "2024年2月1日 星期四  癸卯(兔) 十二月廿二";
    QTest::newRow("Page Up") << QDate(2024, 3, 15) << int(Qt::Key_PageUp) << 0
                             << "2024年2月1日 星期四  癸卯(兔) 十二月廿二";
    QTest::newRow("Left on 1 Jan 1901") << QDate(1901, 1, 1) << int(Qt::Key_Left) << 0
                                        << "1901年12月31日 星期二  辛丑(牛) 十一月廿一";
    QTest::newRow("Right on 31 Dec 2049") << QDate(2049, 12, 31) << int(Qt::Key_Right) << 0
                                          << "2049年1月1日 星期五  戊辰(龙) 十一月廿八";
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

    // The sliver right of the seventh rounded column belongs to the seventh column.
    const int right = p.grid()->width() - 1;
    QVERIFY(right >= 7 * qRound(p.window->sngCellWidth()));
    QTest::mouseClick(p.grid(), Qt::LeftButton, {}, QPoint(right, cellCentre(p, 3).y()));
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
    QCOMPARE(p.window->frameGeometry().topLeft(),
             centredTopLeft(screenRect(p), alone, infoWidth, false));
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
    QTest::qWait(50); // the keeper leaves a hidden window hidden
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
    p.window->move(40, 30);
    QCOMPARE(p.info()->frameGeometry(),
             dockedInfoFrame(p.window->frameGeometry(), p.info()->frameGeometry().width()));

    p.window->resize(620, 480);
    const QRect frame = p.window->frameGeometry();
    QCOMPARE(p.info()->frameGeometry(), dockedInfoFrame(frame, p.info()->frameGeometry().width()));
    const QSize client = p.window->centralWidget()->size();
    auto* combo = p.find<QComboBox>("Combo1");
    auto* toolbar = p.window->findChild<QWidget*>("picToolbar");
    QCOMPARE(combo->x(), client.width() - combo->width() - margin);
    QCOMPARE(toolbar->x(), combo->x() - toolbar->width() - margin);
    QCOMPARE(p.grid()->geometry(),
             QRect(0, p.grid()->y(), client.width(), client.height() - p.grid()->y()));
    QCOMPARE(p.window->sngCellWidth(), float(client.width()) / 7);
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
    QVERIFY(!p.info()->isVisible()); // the keeper agrees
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

void WindowsTest::buttonsHandTheFocusBackToTheGrid() {
    Program p = startProgram(QDate(2024, 2, 14));
    QApplication::setActiveWindow(p.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    for (const char* name : {"Command1", "Command2"}) {
        p.grid()->setFocus();
        p.find<QPushButton>(name)->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.grid()));
    }
    // After a click the grid has the keyboard again, so the arrows work at once.
    QTest::mouseClick(p.find<QPushButton>("Command2"), Qt::LeftButton);
    QTest::mouseClick(p.find<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.grid()));
}

void WindowsTest::informationWindowRefusesTheUsersClose() {
    Program p = startProgram(QDate(2024, 2, 14));
    // A close through the window system, as Alt+F4 or the window manager sends it.
    p.info()->windowHandle()->close();
    QVERIFY(p.info()->isVisible());
    p.info()->close();
    QVERIFY(p.info()->isVisible());
    // Typing changes nothing.
    QTest::keyClicks(p.info()->Text1(), "abc");
    QCOMPARE(p.info()->Text1()->toPlainText().replace('\n', "\r\n"), p.info()->text());

    QPointer<frmInfo> info = p.info();
    QVERIFY(p.window->close());
    QVERIFY(info);
    QVERIFY(!info->isVisible());
}

void WindowsTest::closeDuringTheFontListing() {
    Program p =
        makeProgram(QDate(2024, 2, 14), {"One", "Webdings", "Three", "Four", "Five", "Six"});
    frmMain* window = p.window.get();
    p.fonts->onName = [window](int index) {
        if (index == 2)
            QTimer::singleShot(0, window, [window] { window->close(); });
    };
    p.window->Load(); // returns although the list is not complete
    auto* combo = p.find<QComboBox>("Combo1");
    QCOMPARE(combo->count(), 2); // One and Three: the listing stopped after the font in hand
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
    // The listing is over once this caption is written; the close then arrives at the
    // first yield of the selection.
    connect(p.info(), &QWidget::windowTitleChanged, window, [window](const QString& caption) {
        if (caption == QStringLiteral("↓ 日程信息"))
            QTimer::singleShot(0, window, [window] { window->close(); });
    });
    p.window->Load();
    auto* combo = p.find<QComboBox>("Combo1");
    QCOMPARE(combo->count(), 3);
    QVERIFY(!combo->isEnabled());
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(p.grid()->FontName(), gridFont);
    QVERIFY(p.window->fontsStopped());
    QVERIFY(!p.window->isVisible());
    QVERIFY(!p.info()->isVisible());
}

void WindowsTest::systemDateOutsideTheTables_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("afterRight");
    QTest::addColumn<QString>("afterPageDown");
    QTest::newRow("2060") << QDate(2060, 3, 15) << "2060年3月15日 星期一"
                          << "2060-3-16"
                          << "2060-4-1";
    QTest::newRow("1850") << QDate(1850, 1, 1) << "1850年1月1日 星期二"
                          << "1850-1-2"
                          << "1850-2-1";
    // A forward month move never keeps the year 2050.
    QTest::newRow("2050, after the last lunar day") << QDate(2050, 2, 1) << "2050年2月1日 星期二"
                                                    << "2050-2-2"
                                                    << "2049-3-1";
    // Beyond the engine's years the window shows the nearest one it holds, never a
    // 16-bit wrap such as -32768 or -25536.
    QTest::newRow("32767") << QDate(32767, 12, 31) << "9999年12月31日 星期五"
                           << "9999-1-1"
                           << "9999-2-1";
    QTest::newRow("40000") << QDate(40000, 6, 1) << "9999年6月1日 星期二"
                           << "9999-6-2"
                           << "9999-7-1";
}

void WindowsTest::systemDateOutsideTheTables() {
    QFETCH(QDate, today);
    QFETCH(QString, title);
    QFETCH(QString, afterRight);
    QFETCH(QString, afterPageDown);
    Program p = startProgram(today);
    QCOMPARE(p.title(), title);
    QCOMPARE(p.window->windowTitle(), mainWindowCaption(title));
    QTest::keyClick(p.grid(), Qt::Key_Right);
    QCOMPARE(dateText(p.window->dateState()), afterRight);
    QTest::keyClick(p.grid(), Qt::Key_PageDown);
    QCOMPARE(dateText(p.window->dateState()), afterPageDown);
    QTest::mouseClick(p.grid(), Qt::LeftButton, {}, cellCentre(p, 10));
    QCOMPARE(dateText(p.window->dateState()).section('-', 2), QString("10"));
    p.window->Image2_Click(4);
    QCOMPARE(p.title(), title);
}

void WindowsTest::webLinksMinimizeAndOpen() {
    Program p = startProgram(QDate(2024, 2, 14));
    p.find<QAction>("访问官网")->trigger();
    QVERIFY(p.window->isMinimized());
    QVERIFY(!p.info()->isVisible());
    QCOMPARE(*p.opened, QList<QUrl>({WebLinks::homePageUrl()}));

    p.window->showNormal();
    QVERIFY(p.info()->isVisible());
    p.find<QAction>("版本更新")->trigger();
    QVERIFY(p.window->isMinimized());
    QCOMPARE(*p.opened, QList<QUrl>({WebLinks::homePageUrl(), WebLinks::updateUrl()}));
}

void WindowsTest::gridPixels() {
    Program p = startProgram(QDate(2024, 2, 14));
    const QImage& image = p.grid()->image();
    const int H = int(p.grid()->TextHeight(QStringLiteral("星期")));
    // The header band, then the rule one pixel high at H + 5.
    QCOMPARE(image.pixelColor(2, H + 2), GridColours::headerBand);
    QCOMPARE(image.pixelColor(2, H + 5), GridColours::gridLine);
    QVERIFY(image.pixelColor(2, H + 4) != GridColours::gridLine);
    QCOMPARE(image.pixelColor(2, H + 6), GridColours::background);
    // Today's cell is printed in blue, and a repaint shows the same drawing.
    const DayCell today = planDayCell(*std::make_unique<clsDate>(),
                                      {p.grid()->ScaleWidth(), p.grid()->ScaleHeight(), float(H)},
                                      2024, 2, 14, 14, QDate(2024, 2, 14));
    bool blue = false;
    for (int y = today.origin.y() + 2; y < today.origin.y() + H + 4; ++y)
        for (int x = today.origin.x() + 2; x < today.origin.x() + 40; ++x)
            blue |= image.pixelColor(x, y) == GridColours::todayText;
    QVERIFY(blue);
    QCOMPARE(p.grid()->grab().toImage().convertToFormat(QImage::Format_RGB32),
             image.convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
