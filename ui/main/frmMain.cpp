#include "ui/main/frmMain.h"

#include "ui/info/LocaleNames.h"
#include "ui/info/frmInfo.h"
#include "ui/main/Clock.h"
#include "ui/main/FontFilter.h"
#include "ui/main/FontSource.h"
#include "ui/main/MonthGrid.h"
#include "ui/main/PictureBox.h"
#include "ui/main/WebLinks.h"
#include "ui/main/WindowLayout.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// The keeper's interval: about one frame, so the information window follows a dragged
// main window without visible lag while an idle program stays idle.
constexpr int kKeeperIntervalMs = 16;

const QString kWeekHeight = QStringLiteral("星期");

QString pictureName(int index) {
    static const char* const names[] = {"up", "left", "right", "down", "today"};
    return QStringLiteral(":/pictures/%1.png").arg(QLatin1StringView(names[index]));
}

// The picture for a label at its screen's pixel ratio: QIcon takes NAME@2x.png on a
// screen at scale factor 2, where the label would otherwise blow up the small one.
QPixmap sharpPicture(const QString& path, const QWidget* label) {
    return QIcon(path).pixmap(label->size(), label->devicePixelRatioF());
}

} // namespace

frmMain::frmMain(Services services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::CustomizeWindowHint),
      services_(std::move(services)) {
    if (!services_.clock)
        services_.clock = std::make_shared<SystemClock>();
    if (!services_.openUrl)
        services_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("澄星万年历"));
    dpi_ = logicalDpiX();

    buildMenus();
    buildControls();

    info_ = new frmInfo(this);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(kKeeperIntervalMs);
    connect(Timer1_, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    // Design client area below the menu bar.
    const QSize client = Twips::toPixels(Design::mainClient, dpi_);
    resize(client.width(), client.height() + menuBar()->sizeHint().height());
}

frmMain::~frmMain() = default;

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    QMenu* mnuCalendar = bar->addMenu(QStringLiteral("日历(&C)"));
    mnuCalendar->setObjectName(QStringLiteral("mnuCalendar"));
    const struct {
        const char* name;
        QString caption;
        int move;
    } calendarItems[] = {
        {"mnuCalendarLastYear", QStringLiteral("上一年(&L)"), int(Move::PreviousYear)},
        {"mnuCalendarLastMonth", QStringLiteral("上个月(&A)"), int(Move::PreviousMonth)},
        {"mnuCalendarNextMonth", QStringLiteral("下个月(&E)"), int(Move::NextMonth)},
        {"mnuCalendarNextYear", QStringLiteral("下一年(&N)"), int(Move::NextYear)},
    };
    for (const auto& item : calendarItems) {
        QAction* action = mnuCalendar->addAction(item.caption);
        action->setObjectName(QLatin1StringView(item.name));
        const int move = item.move;
        connect(action, &QAction::triggered, this, [this, move] { Image2_Click(move); });
        if (move == int(Move::PreviousMonth))
            mnuCalendarLastMonth_ = action;
        else if (move == int(Move::NextMonth))
            mnuCalendarNextMonth_ = action;
    }

    QMenu* mnuView = bar->addMenu(QStringLiteral("查看(&V)"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewShowInfo_ = mnuView->addAction(QStringLiteral("显示日程信息(&S)"));
    mnuViewShowInfo_->setObjectName(QStringLiteral("mnuViewShowInfo"));
    mnuViewShowInfo_->setCheckable(true);
    mnuViewShowInfo_->setChecked(true);
    connect(mnuViewShowInfo_, &QAction::triggered, this, &frmMain::mnuViewShowInfo_Click);

    QAction* homePage = bar->addAction(QStringLiteral("访问官网(&F)"));
    homePage->setObjectName(QStringLiteral("访问官网"));
    connect(homePage, &QAction::triggered, this, [this] { openWebLink(WebLinks::homePageUrl()); });
    QAction* update = bar->addAction(QStringLiteral("版本更新(&X)"));
    update->setObjectName(QStringLiteral("版本更新"));
    connect(update, &QAction::triggered, this, [this] { openWebLink(WebLinks::updateUrl()); });
}

void frmMain::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    const auto px = [this](QRect twips) { return Twips::toPixels(twips, dpi_); };

    Image1_ = new QLabel(client);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setGeometry(px(Design::image1));
    Image1_->setPixmap(sharpPicture(QStringLiteral(":/pictures/emblem.png"), Image1_));
    Image1_->setToolTip(QStringLiteral("澄星万年历 ") + QCoreApplication::applicationVersion());
    Image1_->setScaledContents(true);

    // The shadow first, so the title lies above it.
    const QFont titleFont(QStringLiteral("宋体"), 12, QFont::Bold);
    const struct {
        QLabel** label;
        const char* name;
        QPoint at;
        QColor colour;
    } titles[] = {{&Label2_, "Label2", Design::label2, QColor(160, 160, 160)},
                  {&Label1_, "Label1", Design::label1, QColor(0, 0, 255)}};
    for (const auto& title : titles) {
        auto* label = new QLabel(client);
        label->setObjectName(QLatin1StringView(title.name));
        label->move(Twips::toPixels(title.at.x(), dpi_), Twips::toPixels(title.at.y(), dpi_));
        label->setFont(titleFont);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, title.colour);
        label->setPalette(palette);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        *title.label = label;
    }

    picToolbar_ = new QWidget(client);
    picToolbar_->setObjectName(QStringLiteral("picToolbar"));
    picToolbar_->setGeometry(px(Design::picToolbar));
    static const char* const tips[] = {"上一年", "上一月", "下一月", "下一年", "转到今天"};
    const int side = Twips::toPixels(Design::image2Size, dpi_);
    for (int i = 0; i < 5; ++i) {
        auto* image = new QLabel(picToolbar_);
        image->setObjectName(QStringLiteral("Image2"));
        image->setProperty("index", i);
        image->setGeometry(i * side, 0, side, side);
        image->setPixmap(sharpPicture(pictureName(i), image));
        image->setScaledContents(true);
        image->setToolTip(QString::fromUtf8(tips[i]));
        image->installEventFilter(this);
        Image2_[size_t(i)] = image;
    }

    Combo1_ = new QComboBox(client);
    Combo1_->setObjectName(QStringLiteral("Combo1"));
    Combo1_->setEditable(false);
    Combo1_->setGeometry(px(Design::combo1));
    connect(Combo1_, &QComboBox::activated, this, &frmMain::Combo1_Click);

    const QFont buttonFont(QStringLiteral("宋体"), 9, QFont::Bold);
    const struct {
        QPushButton** button;
        const char* name;
        QString caption;
        QRect at;
    } buttons[] = {{&Command1_, "Command1", QStringLiteral("↗"), Design::command1},
                   {&Command2_, "Command2", QStringLiteral("←"), Design::command2}};
    for (const auto& design : buttons) {
        auto* button = new QPushButton(design.caption, client);
        button->setObjectName(QLatin1StringView(design.name));
        button->setFont(buttonFont);
        button->setGeometry(px(design.at));
        button->setAutoDefault(false);
        button->installEventFilter(this);
        *design.button = button;
    }
    connect(Command1_, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command2_, &QPushButton::clicked, this, &frmMain::Command2_Click);

    picMain_ = new PictureBox(client);
    picMain_->setObjectName(QStringLiteral("picMain"));
    picMain_->setGeometry(px(Design::picMain));
    picMain_->setBackColor(GridColours::background);
    connect(picMain_, &PictureBox::keyDown, this, &frmMain::picMain_KeyDown);
    connect(picMain_, &PictureBox::mouseDown, this, &frmMain::picMain_MouseDown);
}

// ---- start-up and fonts ----------------------------------------------------------

void frmMain::Load() {
    texts_ = loadTextCollections();
    info_->show();
    // The size before the first showing is the smallest the window may take.
    minimumClient_ = size();
    setMinimumSize(minimumClient_);
    state_ = dateStateOf(services_.clock->today());
    mnuCalendarLastMonth_->setText(mnuCalendarLastMonth_->text() + QStringLiteral("\tPage Up"));
    mnuCalendarNextMonth_->setText(mnuCalendarNextMonth_->text() + QStringLiteral("\tPage Down"));
    Timer1_->start();
    show(); // its first resize draws today's month
    centrePair();
    if (frameGeometry().size() == size())
        centreWhenFramed_ = 60;
    activateWindow();
    picMain_->setFocus();
    Combo1_->setEnabled(false);
    bStopFonts_ = false;

    if (!services_.fonts)
        services_.fonts = std::make_shared<SystemFonts>();
    const FontSource& fonts = *services_.fonts;
    const int count = fonts.count();
    for (int i = 0; i < count; ++i) {
        const QString name = fonts.name(i);
        info_->setWindowTitle(
            QStringLiteral("↙ 正在处理字体……%1/%2").arg(i + 1).arg(fonts.count()));
        if (fontPassesFilter(name))
            addFontSorted(name);
        QCoreApplication::processEvents();
        if (bStopFonts_)
            return; // closed meanwhile: touch nothing
    }
    info_->setWindowTitle(QStringLiteral("↓ 日程信息"));

    const QString current = picMain_->FontName();
    for (int j = 0; j < Combo1_->count(); ++j) {
        if (Combo1_->itemText(j) == current) {
            Combo1_->setCurrentIndex(j);
            Combo1_Click();
            break;
        }
        QCoreApplication::processEvents();
        // A close during this loop ends it as it ends the listing.
        if (bStopFonts_)
            return;
    }
    Combo1_->setEnabled(true);
    bStopFonts_ = true;
}

void frmMain::addFontSorted(const QString& name) {
    const int at = sortedInsertIndex(fontNames_, name);
    fontNames_.insert(at, name);
    const int shown = Combo1_->currentIndex();
    Combo1_->insertItem(at, name);
    // Nothing is chosen until the current font is selected after the listing.
    if (shown < 0)
        Combo1_->setCurrentIndex(-1);
}

void frmMain::Combo1_Click() {
    if (Combo1_->currentIndex() < 0)
        return;
    picMain_->setFontName(Combo1_->currentText());
    ReDrawCalendar();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // A close is never refused; a running listing is only told to stop.
    if (!bStopFonts_ && !Combo1_->isEnabled())
        bStopFonts_ = true;
    Timer1_->stop();
    if (info_)
        info_->unload();
    event->accept();
}

// ---- the month grid --------------------------------------------------------------

void frmMain::ReDrawCalendar() {
    PictureBox& pic = *picMain_;
    pic.setBackColor(GridColours::background);
    pic.Cls();
    const GridGeometry geometry{pic.ScaleWidth(), pic.ScaleHeight(), pic.TextHeight(kWeekHeight)};
    const float SW = geometry.SW;
    const float SH = geometry.SH;
    const float H = geometry.H;

    pic.setForeColor(GridColours::headerBand);
    pic.FillRect({0, 0}, {SW, H + 4});
    pic.setForeColor(GridColours::gridLine);
    pic.Line({0, H + 5}, {SW, H + 5});
    sngCellWidth_ = geometry.cellWidth();
    sngCellHeight_ = geometry.cellHeight();

    // Cells in order, each fill covering what earlier cells ran over into it.
    const QVector<DayCell> cells =
        planMonth(objDate_, geometry, state_.iYear, state_.iMonth, state_.iDay, *services_.clock);
    for (const DayCell& cell : cells) {
        const float X = cell.origin.x();
        const float Y = cell.origin.y();
        pic.setFontBold(cell.bold);
        pic.setForeColor(GridColours::background);
        pic.FillRect({X, Y}, {X + sngCellWidth_, Y + sngCellHeight_});
        pic.setForeColor(cell.colour);
        pic.setCurrentY(Y + 4);
        for (const QString& line : cell.lines) {
            pic.setCurrentX(X + 4);
            pic.Print(line);
        }
    }

    pic.setForeColor(GridColours::gridLine);
    for (int k = 1; k <= 7; ++k)
        pic.Line({k * sngCellWidth_, 0}, {k * sngCellWidth_, SH});
    for (int k = 1; k <= 6; ++k)
        pic.Line({0, H + 4 + k * sngCellHeight_}, {SW, H + 4 + k * sngCellHeight_});

    pic.setForeColor(GridColours::headerText);
    pic.setFontBold(false);
    for (int k = 1; k <= 7; ++k) {
        pic.setCurrentX((k - 1) * sngCellWidth_ + 3);
        pic.setCurrentY(3);
        pic.Print(LocaleNames::weekdayName(k));
    }

    const QString title = composeTitle(objDate_, state_.iYear, state_.iMonth, state_.iDay);
    Label1_->setText(title);
    Label1_->adjustSize();
    Label2_->setText(Label1_->text());
    Label2_->adjustSize();
    UpdateDayInfo();
}

void frmMain::UpdateDayInfo() {
    setWindowTitle(mainWindowCaption(Label1_->text()));
    try {
        info_->setText(composeDayInfo(objDate_, state_.iYear, state_.iMonth, state_.iDay, texts_));
    } catch (...) {
        // A date the engine cannot describe keeps the previous text.
    }
}

// ---- navigation ------------------------------------------------------------------

void frmMain::Image2_Click(int index) {
    applyMove(state_, index, services_.clock->today());
    ReDrawCalendar();
}

void frmMain::showDate(int year, int month, int day) {
    state_ = dateStateOf(QDate(year, month, day));
    ReDrawCalendar();
}

void frmMain::picMain_KeyDown(int key) {
    applyKey(state_, gridKeyFromQt(key));
    ReDrawCalendar();
}

void frmMain::picMain_MouseDown(Qt::MouseButton, QPointF position) {
    const GridHit hit =
        hitTestDay(position.x(), position.y(), picMain_->TextHeight(kWeekHeight), sngCellWidth_,
                   sngCellHeight_, monthOffset(state_.iYear, state_.iMonth),
                   GetMonthDayCount(state_.iYear, state_.iMonth));
    if (hit.kind == GridHit::Kind::Header)
        return;
    if (hit.kind == GridHit::Kind::Day)
        state_.iDay = int16_t(hit.day);
    ReDrawCalendar();
}

// ---- layout and docking ----------------------------------------------------------

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutControls();
}

void frmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    dockInfo();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        dockInfo();
        keepInfoVisibility();
    }
}

void frmMain::layoutControls() {
    keepMinimumSize();
    const int clientWidth = centralWidget()->width();
    const ControlSizes sizes{Twips::toPixels(Design::margin, dpi_),
                             Combo1_->width(),
                             picToolbar_->width(),
                             picMain_->y(),
                             Command1_->width(),
                             Command2_->width()};
    Combo1_->move(combo1Left(clientWidth, sizes), Combo1_->y());
    placePicToolbar();
    sizePicMain();
    dockInfo();
    Command1_->move(command1Pos(clientWidth, sizes));
    Command2_->move(command2Pos(clientWidth, sizes));
    keepInfoVisibility();
    ReDrawCalendar();
}

void frmMain::keepMinimumSize() {
    // The toolkit holds the minimum already; this catches a window manager that does not.
    if (minimumClient_.isEmpty())
        return;
    const QSize wanted = size().expandedTo(minimumClient_);
    if (wanted != size() && !isMinimized())
        resize(wanted);
}

void frmMain::placePicToolbar() {
    const ControlSizes sizes{Twips::toPixels(Design::margin, dpi_), Combo1_->width(),
                             picToolbar_->width()};
    picToolbar_->move(picToolbarLeft(Combo1_->x(), sizes), picToolbar_->y());
}

void frmMain::sizePicMain() {
    ControlSizes sizes;
    sizes.picMainTop = picMain_->y();
    if (const auto rect = picMainRect(centralWidget()->size(), sizes);
        rect && *rect != picMain_->geometry())
        picMain_->setGeometry(*rect);
}

int frmMain::infoFrameWidth() const {
    return info_ ? info_->frameGeometry().width() : 0;
}

void frmMain::dockInfo() {
    if (!info_ || isMinimized())
        return;
    const QRect infoFrame = info_->frameGeometry();
    const QSize frameExtra = infoFrame.size() - info_->size();
    const QRect target = dockedInfoFrame(frameGeometry(), infoFrame.width());
    const QSize client = target.size() - frameExtra;
    if (client.height() > 0 && client != info_->size())
        info_->setFixedSize(client);
    if (info_->frameGeometry().topLeft() != target.topLeft())
        info_->move(target.topLeft());
}

void frmMain::keepInfoVisibility() {
    if (!info_ || !isVisible())
        return;
    const bool normal =
        !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const bool wanted = infoShouldBeVisible(normal, bInfoHidden_);
    if (info_->isVisible() != wanted)
        info_->setVisible(wanted);
    // A window manager may offer to minimize the information window on its own; it
    // belongs to the main window and comes straight back.
    if (wanted && info_->isMinimized())
        info_->setWindowState(info_->windowState() & ~Qt::WindowMinimized);
}

void frmMain::Timer1_Timer() {
    if (!isVisible())
        return;
    keepMinimumSize();
    placePicToolbar();
    sizePicMain();
    dockInfo();
    keepInfoVisibility();
    if (centreWhenFramed_ > 0) {
        --centreWhenFramed_;
        if (frameGeometry().size() != size()) {
            centreWhenFramed_ = 0;
            centrePair();
        }
    }
}

void frmMain::centrePair() {
    const QScreen* where = screen();
    if (!where)
        return;
    move(centredTopLeft(where->geometry(), frameGeometry().size(), infoFrameWidth(), bInfoHidden_));
    dockInfo();
}

void frmMain::setOuterSize(QSize outer) {
    const QSize frameExtra = frameGeometry().size() - size();
    resize(outer - frameExtra);
}

void frmMain::Command1_Click() {
    if (enlarge_.enlarged) {
        setOuterSize(enlarge_.saved);
        enlarge_ = {};
        Command1_->setText(QStringLiteral("↗"));
    } else {
        enlarge_.saved = frameGeometry().size();
        if (const QScreen* where = screen())
            setOuterSize(
                enlargedFrameSize(where->geometry().size(), infoFrameWidth(), bInfoHidden_));
        enlarge_.enlarged = true;
        Command1_->setText(QStringLiteral("↙"));
    }
    centrePair();
    picMain_->setFocus();
}

void frmMain::Command2_Click() {
    if (info_->isVisible()) {
        info_->hide();
        bInfoHidden_ = true;
        Command2_->setText(QStringLiteral("→"));
    } else {
        info_->show();
        bInfoHidden_ = false;
        Command2_->setText(QStringLiteral("←"));
    }
    // The mark tells whether the window is shown, whichever control toggled it.
    mnuViewShowInfo_->setChecked(!bInfoHidden_);
    centrePair();
    picMain_->setFocus();
}

void frmMain::mnuViewShowInfo_Click() {
    Command2_Click();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    for (size_t i = 0; i < Image2_.size(); ++i) {
        if (watched == Image2_[i] && event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (Image2_[i]->rect().contains(mouse->position().toPoint()))
                Image2_Click(int(i));
            return true;
        }
    }
    // The keyboard focus stays on the grid unless a button is being pressed.
    const std::array<QPushButton*, 2> buttons{Command1_, Command2_};
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (watched != buttons[i])
            continue;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            bBtnDown_[i] = true;
            break;
        case QEvent::MouseButtonRelease:
            bBtnDown_[i] = false;
            break;
        case QEvent::FocusIn:
            // Qt moves the focus before it delivers the press that caused it.
            if (!bBtnDown_[i] && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
                picMain_->setFocus();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- web links -------------------------------------------------------------------

void frmMain::openWebLink(const QUrl& url) {
    setWindowState((windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
    if (WebLinks::isOpenable(url))
        services_.openUrl(url);
}
