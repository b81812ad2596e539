#include "ui/main/MainControls.h"

#include "ui/Design.h"
#include "ui/Twips.h"
#include "ui/main/AccessibleControls.h"
#include "ui/main/DateMoves.h"
#include "ui/main/MonthPainter.h"
#include "ui/main/PictureBox.h"
#include "ui/main/WindowLayout.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

QString pictureName(int index) {
    static const char* const names[] = {"up", "left", "right", "down", "today"};
    return QStringLiteral(":/pictures/%1.png").arg(QLatin1StringView(names[index]));
}

// The picture for a label at its screen's pixel ratio: QIcon takes NAME@2x.png on a
// screen at scale factor 2, where the label would otherwise blow up the small one.
QPixmap sharpPicture(const QString& path, const QWidget* label) {
    return QIcon(path).pixmap(label->size(), label->devicePixelRatioF());
}

// Keeps a menu open against the late copy of the Alt press that opened it.
class LateModifierFilter : public QObject {
public:
    explicit LateModifierFilter(QMenu* menu) : QObject(menu) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            shown_.start();
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        const qint64 since = shown_.isValid() ? shown_.elapsed() : -1;
        return isLateMenuModifier(event->type(), static_cast<QKeyEvent*>(event)->key(),
                                  event->spontaneous(), since);
    }

private:
    QElapsedTimer shown_;
};

void keepOpenAgainstLateAlt(QMenu* menu) { new LateModifierFilter(menu); }

// 日程: the agenda's menu; here with the accounts of its sync.
void buildAgendaMenu(QMenuBar& bar, MainControls& c) {
    QMenu* mnuAgenda = bar.addMenu(QStringLiteral("日程(&E)"));
    mnuAgenda->setObjectName(QStringLiteral("mnuAgenda"));
    keepOpenAgainstLateAlt(mnuAgenda);
    c.mnuAgendaNew = mnuAgenda->addAction(QStringLiteral("新建(&N)…"));
    c.mnuAgendaNew->setObjectName(QStringLiteral("mnuAgendaNew"));
    c.mnuAgendaNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuAgenda->addSeparator();
    // Keys of their own, so the dialogs are reached without the menu bar: I for import, E
    // for export as in other desktop programs; the accounts with Shift, as Ctrl+S means
    // save elsewhere.
    c.mnuAgendaImport = mnuAgenda->addAction(QStringLiteral("导入(&I)…"));
    c.mnuAgendaImport->setObjectName(QStringLiteral("mnuAgendaImport"));
    c.mnuAgendaImport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    c.mnuAgendaExport = mnuAgenda->addAction(QStringLiteral("导出(&X)…"));
    c.mnuAgendaExport->setObjectName(QStringLiteral("mnuAgendaExport"));
    c.mnuAgendaExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuAgenda->addSeparator();
    c.mnuAgendaAccounts = mnuAgenda->addAction(QStringLiteral("同步账户(&S)…"));
    c.mnuAgendaAccounts->setObjectName(QStringLiteral("mnuAgendaAccounts"));
    c.mnuAgendaAccounts->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
}

void buildMenus(QMainWindow& window, const WebLinks::Addresses& addresses, MainControls& c) {
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    QMenu* mnuCalendar = bar->addMenu(QStringLiteral("日历(&C)"));
    mnuCalendar->setObjectName(QStringLiteral("mnuCalendar"));
    keepOpenAgainstLateAlt(mnuCalendar);
    const struct {
        const char* name;
        QString caption;
        Move move;
        QKeySequence key;
    } calendarItems[] = {
        // The month moves carry the grid's keys for them as shortcuts, so the menu shows
        // them and they work wherever the window has the keys; on the grid they stay
        // picMain's own.
        {"mnuCalendarLastYear", QStringLiteral("上一年(&L)"), Move::PreviousYear, {}},
        {"mnuCalendarLastMonth", QStringLiteral("上个月(&A)"), Move::PreviousMonth, Qt::Key_PageUp},
        {"mnuCalendarNextMonth", QStringLiteral("下个月(&E)"), Move::NextMonth, Qt::Key_PageDown},
        {"mnuCalendarNextYear", QStringLiteral("下一年(&N)"), Move::NextYear, {}},
    };
    for (const auto& item : calendarItems) {
        QAction* action = mnuCalendar->addAction(item.caption);
        action->setObjectName(QLatin1StringView(item.name));
        action->setShortcut(item.key);
        c.calendarMoves[size_t(item.move)] = action;
    }
    // The year moves on the month keys with Ctrl, as tab pages turn in many programs.
    c.calendarMoves[size_t(Move::PreviousYear)]->setShortcut(
        QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    c.calendarMoves[size_t(Move::NextYear)]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    mnuCalendar->addSeparator();
    // Home is free: the grid's own keys are the arrows and the page keys.
    c.mnuCalendarToday = mnuCalendar->addAction(QStringLiteral("今天(&T)"));
    c.mnuCalendarToday->setObjectName(QStringLiteral("mnuCalendarToday"));
    c.mnuCalendarToday->setShortcut(QKeySequence(Qt::Key_Home));
    c.mnuCalendarGoTo = mnuCalendar->addAction(QStringLiteral("转到日期(&G)…"));
    c.mnuCalendarGoTo->setObjectName(QStringLiteral("mnuCalendarGoTo"));
    c.mnuCalendarGoTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    c.mnuCalendarUpdateHolidays = mnuCalendar->addAction(QStringLiteral("更新节假日安排(&U)…"));
    c.mnuCalendarUpdateHolidays->setObjectName(QStringLiteral("mnuCalendarUpdateHolidays"));
    mnuCalendar->addSeparator();
    c.mnuCalendarExit = mnuCalendar->addAction(QStringLiteral("退出(&Q)"));
    c.mnuCalendarExit->setObjectName(QStringLiteral("mnuCalendarExit"));
    c.mnuCalendarExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    c.mnuCalendarExit->setMenuRole(QAction::QuitRole);

    QMenu* mnuView = bar->addMenu(QStringLiteral("查看(&V)"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    keepOpenAgainstLateAlt(mnuView);
    c.mnuViewShowInfo = mnuView->addAction(QStringLiteral("显示日程信息(&S)"));
    c.mnuViewShowInfo->setObjectName(QStringLiteral("mnuViewShowInfo"));
    c.mnuViewShowInfo->setCheckable(true);
    c.mnuViewShowInfo->setChecked(true);
    c.mnuViewEnlarge = mnuView->addAction(QStringLiteral("放大窗口(&Z)"));
    c.mnuViewEnlarge->setObjectName(QStringLiteral("mnuViewEnlarge"));
    c.mnuViewEnlarge->setCheckable(true);
    c.mnuViewEnlarge->setShortcut(QKeySequence(Qt::Key_F11));
    // F6 moves between a window's panes in most desktop programs; here, between the two
    // windows of the pair.
    c.mnuViewGoToInfo = mnuView->addAction(QStringLiteral("转到日程信息(&I)"));
    c.mnuViewGoToInfo->setObjectName(QStringLiteral("mnuViewGoToInfo"));
    c.mnuViewGoToInfo->setShortcut(QKeySequence(Qt::Key_F6));

    buildAgendaMenu(*bar, c);

    // An item whose address the build left empty (or not a web address) could never do
    // anything: it is not shown.
    c.homePage = bar->addAction(QStringLiteral("访问官网(&F)"));
    c.homePage->setObjectName(QStringLiteral("访问官网"));
    c.homePage->setEnabled(WebLinks::isOpenable(addresses.homePage));
    c.homePage->setVisible(c.homePage->isEnabled());
    c.update = bar->addAction(QStringLiteral("版本更新(&X)"));
    c.update->setObjectName(QStringLiteral("版本更新"));
    c.update->setEnabled(WebLinks::isOpenable(addresses.update));
    c.update->setVisible(c.update->isEnabled());

    QMenu* mnuHelp = bar->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    keepOpenAgainstLateAlt(mnuHelp);
    c.mnuHelpAbout = mnuHelp->addAction(QStringLiteral("关于澄星万年历(&A)…"));
    c.mnuHelpAbout->setObjectName(QStringLiteral("mnuHelpAbout"));
    c.mnuHelpAbout->setMenuRole(QAction::AboutRole);
}

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void buildTitle(QWidget* client, double dpi, MainControls& c) {
    // The shadow first, so the title lies above it.
    const QFont font = titleFont();
    const struct {
        QLabel** label;
        const char* name;
        QPoint at;
    } titles[] = {{&c.Label2, "Label2", Design::label2}, {&c.Label1, "Label1", Design::label1}};
    for (const auto& title : titles) {
        auto* label = new QLabel(client);
        label->setObjectName(QLatin1StringView(title.name));
        label->move(Twips::toPixels(title.at.x(), dpi), Twips::toPixels(title.at.y(), dpi));
        label->setFont(font);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        *title.label = label;
    }
    colourTitle(c, client->palette());
}

void buildToolbar(QWidget* client, double dpi, MainControls& c) {
    c.picToolbar = new QWidget(client);
    c.picToolbar->setObjectName(QStringLiteral("picToolbar"));
    c.picToolbar->setGeometry(Twips::toPixels(Design::picToolbar, dpi));
    static const char* const tips[] = {"上一年", "上个月", "下个月", "下一年", "转到今天"};
    const int side = Twips::toPixels(Design::image2Size, dpi);
    for (int i = 0; i < 5; ++i) {
        auto* image = new QLabel(c.picToolbar);
        image->setObjectName(QStringLiteral("Image2"));
        image->setProperty("index", i);
        image->setGeometry(i * side, 0, side, side);
        image->setPixmap(sharpPicture(pictureName(i), image));
        image->setScaledContents(true);
        image->setToolTip(QString::fromUtf8(tips[i]));
        c.Image2[size_t(i)] = image;
    }
    // Beside the move to today, the way to any other day.
    QLabel* today = c.Image2[size_t(Move::Today)];
    today->setContextMenuPolicy(Qt::ActionsContextMenu);
    today->addAction(c.mnuCalendarGoTo);
}

void buildButtons(QWidget* client, double dpi, MainControls& c) {
    const QFont buttonFont = windowButtonFont();
    const struct {
        QPushButton** button;
        const char* name;
        QString caption;
        QRect at;
    } buttons[] = {{&c.Command1, "Command1", QStringLiteral("↗"), Design::command1},
                   {&c.Command2, "Command2", QStringLiteral("←"), Design::command2}};
    for (const auto& design : buttons) {
        // Named before its caption is set, which already tells screen readers of it.
        auto* button = new QPushButton(client);
        button->setObjectName(QLatin1StringView(design.name));
        button->setText(design.caption);
        button->setFont(buttonFont);
        button->setGeometry(Twips::toPixels(design.at, dpi));
        button->setAutoDefault(false);
        *design.button = button;
    }
    // What each does now; WindowPair changes them with the captions.
    c.Command1->setToolTip(QStringLiteral("放大窗口"));
    c.Command2->setToolTip(QStringLiteral("隐藏日程信息"));
}

} // namespace

bool isLateMenuModifier(QEvent::Type type, int key, bool spontaneous, qint64 msSinceShown) {
    // Qt waits at most 100 ms for the screen reader before it posts the copy.
    constexpr qint64 kLateCopyWindowMs = 300;
    const bool modifier = key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr;
    const bool keyEvent = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    return keyEvent && modifier && !spontaneous && msSinceShown >= 0 &&
           msSinceShown < kLateCopyWindowMs;
}

QFont titleFont() {
    QFont font(QStringLiteral("宋体"), 12, QFont::Bold);
    font.setStyleName(QStringLiteral("Regular"));
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont windowButtonFont() {
    QFont font(QStringLiteral("宋体"), 9, QFont::Bold);
    font.setStyleName(QStringLiteral("Regular"));
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void colourTitle(const MainControls& c, const QPalette& palette) {
    const GridColourSet& colours = gridColoursFor(palette);
    setTextColour(c.Label1, colours.title);
    setTextColour(c.Label2, colours.titleShadow);
}

MainControls buildMainControls(QMainWindow& window, const MonthModel& model, double dpi,
                               const WebLinks::Addresses& addresses) {
    installAccessibleControls();
    MainControls c;
    buildMenus(window, addresses, c);

    auto* client = new QWidget(&window);
    client->setObjectName(QStringLiteral("client"));
    window.setCentralWidget(client);

    c.Image1 = new QLabel(client);
    c.Image1->setObjectName(QStringLiteral("Image1"));
    c.Image1->setGeometry(Twips::toPixels(Design::image1, dpi));
    c.Image1->setPixmap(sharpPicture(QStringLiteral(":/pictures/emblem.png"), c.Image1));
    c.Image1->setToolTip(QStringLiteral("澄星万年历 ") + QCoreApplication::applicationVersion());
    c.Image1->setScaledContents(true);

    // Children stack in the order they are made: emblem, title, toolbar, Combo1, buttons,
    // grid.
    buildTitle(client, dpi, c);
    buildToolbar(client, dpi, c);

    c.Combo1 = new QComboBox(client);
    c.Combo1->setObjectName(QStringLiteral("Combo1"));
    c.Combo1->setEditable(false);
    // As tall as its text needs (a larger system font, a taller Chinese face), never over
    // the grid's weekday names.
    const FontBoxPlace place =
        fontBoxPlace(Twips::toPixels(Design::combo1, dpi),
                     Twips::toPixels(Design::picMain, dpi).top(), c.Combo1->sizeHint().height());
    c.Combo1->setGeometry(place.box);

    buildButtons(client, dpi, c);

    c.picMain = new PictureBox(model, client);
    c.picMain->setObjectName(QStringLiteral("picMain"));
    QRect grid = Twips::toPixels(Design::picMain, dpi);
    grid.moveTop(place.gridTop);
    c.picMain->setGeometry(grid);
    return c;
}
