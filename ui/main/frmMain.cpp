#include "ui/main/frmMain.h"

#include "ui/info/frmInfo.h"
#include "ui/main/FontFilter.h"
#include "ui/main/FontSource.h"
#include "ui/main/PictureBox.h"
#include "ui/main/UserSettings.h"
#include "ui/main/WebLinks.h"
#include "ui/main/WindowLayout.h"
#include "ui/model/HolidaySource.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>

#include <limits>
#include <utility>

namespace {

// The keeper's interval: about one frame. It runs only for a moment after a move, a
// resize or a change of state, to catch a frame the window manager reports late, and
// then stops, so an idle program has no timer of its own.
constexpr int kKeeperIntervalMs = 16;
constexpr int kKeeperTicksAfterEvent = 15;
constexpr int kKeeperTicksAtStart = 60;
// The font listing shows its progress and serves events this often, not per font.
constexpr int kFontProgressMs = 50;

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
      services_(std::move(services)), model_(services_.clock) {
    if (!services_.openUrl)
        services_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!services_.webAddresses)
        services_.webAddresses = WebAddresses{WebLinks::homePageUrl(), WebLinks::updateUrl()};

    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("澄星万年历"));
    dpi_ = logicalDpiX();

    buildMenus();
    buildControls();

    info_ = new frmInfo(this);
    // The window manager may place, move or minimize it on its own.
    info_->installEventFilter(this);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(kKeeperIntervalMs);
    connect(Timer1_, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    // One shot at the next midnight, armed again each time: no periodic wake-up.
    midnight_ = new QTimer(this);
    midnight_->setObjectName(QStringLiteral("midnight"));
    midnight_->setSingleShot(true);
    midnight_->setTimerType(Qt::PreciseTimer);
    connect(midnight_, &QTimer::timeout, this, &frmMain::checkToday);

    // Design client area below the menu bar.
    const QSize client = Twips::toPixels(Design::mainClient, dpi_);
    designClient_ = QSize(client.width(), client.height() + menuBar()->sizeHint().height());
    // A window larger than the whole desktop shows nothing more, while the toolkit keeps a
    // picture of every window's full size: a window manager's odd request or an absurd
    // font DPI stays bounded.
    if (const QScreen* where = screen()) {
        setMaximumSize(where->virtualSize());
        designClient_ = designClient_.boundedTo(maximumSize());
    }
    resize(designClient_ + defaultGridGrowth(client));
}

// Where the grid font needs taller or wider cells than the design gives (a CJK face has
// a taller line), the default window grows just enough; the design size stays the
// minimum. The growth never takes the window past its screen.
QSize frmMain::defaultGridGrowth(QSize designClient) {
    const QSize designPicture(designClient.width(), designClient.height() - picMain_->y());
    QSize growth =
        (minimumGridPicture(picMain_->drawingFont(), picMain_) - designPicture).expandedTo({0, 0});
    if (const QScreen* where = screen()) {
        const QSize room = where->availableGeometry().size();
        // Room for the information window beside it and for the frames.
        const int infoWidth = Twips::toPixels(Design::infoClient, dpi_).width();
        growth = growth.boundedTo(
            QSize(std::max(0, room.width() - infoWidth - 16 - designClient.width()),
                  std::max(0, room.height() - 64 - designClient.height())));
    }
    picMain_->setDefaultPictureSize(designPicture + growth);
    return growth;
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

    // An item whose address the build left empty (or not a web address) is disabled.
    const WebAddresses addresses = *services_.webAddresses;
    homePage_ = bar->addAction(QStringLiteral("访问官网(&F)"));
    homePage_->setObjectName(QStringLiteral("访问官网"));
    homePage_->setEnabled(WebLinks::isOpenable(addresses.homePage));
    connect(homePage_, &QAction::triggered, this,
            [this, addresses] { openWebLink(addresses.homePage); });
    update_ = bar->addAction(QStringLiteral("版本更新(&X)"));
    update_->setObjectName(QStringLiteral("版本更新"));
    update_->setEnabled(WebLinks::isOpenable(addresses.update));
    connect(update_, &QAction::triggered, this,
            [this, addresses] { openWebLink(addresses.update); });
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

    picMain_ = new PictureBox(model_, client);
    picMain_->setObjectName(QStringLiteral("picMain"));
    picMain_->setGeometry(px(Design::picMain));
    connect(picMain_, &PictureBox::keyDown, this, &frmMain::picMain_KeyDown);
    connect(picMain_, &PictureBox::mouseDown, this, &frmMain::picMain_MouseDown);
}

// ---- start-up and fonts ----------------------------------------------------------

void frmMain::Load() {
    texts_ = loadTextCollections();
    model_.setSchedule(HolidaySource::loadDefault().schedule());
    if (!services_.fonts)
        services_.fonts = std::make_shared<SystemFonts>();
    kept_ = services_.settings ? readUserSettings(*services_.settings) : UserSettings{};
    // A kept font that is gone, or cannot write Chinese, leaves the default.
    if (!kept_.gridFont.isEmpty() && fontPassesFilter(kept_.gridFont) &&
        services_.fonts->writesSimplifiedChinese(kept_.gridFont))
        picMain_->setFontName(kept_.gridFont);
    else
        kept_.gridFont.clear();
    if (kept_.infoShown) {
        info_->show();
    } else {
        bInfoHidden_ = true;
        Command2_->setText(QStringLiteral("→"));
        mnuViewShowInfo_->setChecked(false);
    }
    // The size before the first showing is the smallest the window may take.
    minimumClient_ = designClient_;
    setMinimumSize(minimumClient_);
    model_.turnToday();
    select(dateStateOf(model_.today()));
    mnuCalendarLastMonth_->setText(mnuCalendarLastMonth_->text() + QStringLiteral("\tPage Up"));
    mnuCalendarNextMonth_->setText(mnuCalendarNextMonth_->text() + QStringLiteral("\tPage Down"));
    show(); // picMain plans the month again at the size it is shown at
    centrePair();
    if (frameGeometry().size() == size())
        centreWhenFramed_ = kKeeperTicksAtStart;
    startKeeper(kKeeperTicksAtStart);
    if (kept_.enlarged)
        Command1_Click();
    armMidnight();
    loaded_ = true;
    activateWindow();
    picMain_->setFocus();
    Combo1_->setEnabled(false);
    bStopFonts_ = false;
    listFonts();
}

// Lists the fonts that can write Simplified Chinese into Combo1, each family once, then
// selects the grid's font. The list is filled in one step at the end; meanwhile the
// progress caption changes and events are served every kFontProgressMs, and a close
// ends the listing without touching anything more.
void frmMain::listFonts() {
    const FontSource& fonts = *services_.fonts;
    const int count = fonts.count();
    QStringList families;
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (int i = 0; i < count; ++i) {
        const QString name = fonts.name(i);
        const QString family = familyWithoutFoundry(name);
        if (fontPassesFilter(family) && fonts.writesSimplifiedChinese(name))
            families << family;
        if (i == 0 || i + 1 == count || sinceYield.hasExpired(kFontProgressMs)) {
            info_->setWindowTitle(QStringLiteral("↙ 正在处理字体……%1/%2").arg(i + 1).arg(count));
            QCoreApplication::processEvents();
            sinceYield.restart();
            if (bStopFonts_)
                return; // closed meanwhile: touch nothing
        }
    }
    info_->setWindowTitle(QStringLiteral("↓ 日程信息"));

    families = sortedFamilies(families);
    Combo1_->addItems(families);
    // The popup is as wide as the longest name, so no name is cut.
    const QFontMetrics metrics(Combo1_->view()->font());
    int widest = 0;
    for (const QString& family : families)
        widest = qMax(widest, metrics.horizontalAdvance(family));
    Combo1_->view()->setMinimumWidth(widest + 2 * metrics.averageCharWidth() +
                                     style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The box itself is as wide as the longest name where the row has room for it.
    Combo1_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const ControlSizes sizes{Twips::toPixels(Design::margin, dpi_), 0, picToolbar_->width()};
    Combo1_->resize(combo1Width(Combo1_->sizeHint().width(),
                                Twips::toPixels(Design::combo1, dpi_).width(),
                                Twips::toPixels(Design::mainClient, dpi_).width(),
                                Image1_->geometry().right() + 1, sizes),
                    Combo1_->height());
    layoutControls();
    // The grid's font chosen by its name is selected and drawn in. A default the list
    // does not hold by name shows the family actually in use, and is left as it is: the
    // user has chosen nothing, so nothing is drawn anew or kept.
    if (const int named = int(families.indexOf(picMain_->FontName())); named >= 0) {
        Combo1_->setCurrentIndex(named);
        Combo1_Click();
    } else {
        Combo1_->setCurrentIndex(
            shownFamilyIndex(families, familiesInUse(picMain_->drawingFont())));
    }
    Combo1_->setEnabled(true);
    bStopFonts_ = true;
}

void frmMain::Combo1_Click() {
    if (Combo1_->currentIndex() < 0)
        return;
    picMain_->setFontName(Combo1_->currentText());
    ReDrawCalendar();
    // The keys are the grid's again: arrows and pages move the day, not the font.
    picMain_->setFocus();
    if (bStopFonts_ && kept_.gridFont != Combo1_->currentText()) {
        kept_.gridFont = Combo1_->currentText();
        keepSettings();
    }
}

void frmMain::keepSettings() {
    if (services_.settings)
        writeUserSettings(*services_.settings, kept_);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // A close is never refused; a running listing is only told to stop.
    if (!bStopFonts_ && !Combo1_->isEnabled())
        bStopFonts_ = true;
    Timer1_->stop();
    midnight_->stop();
    if (info_)
        info_->unload();
    event->accept();
}

// ---- the month grid --------------------------------------------------------------

void frmMain::ReDrawCalendar() {
    picMain_->redraw();
    const QString title = model_.title();
    Label1_->setText(title);
    Label1_->adjustSize();
    Label2_->setText(title);
    Label2_->adjustSize();
    UpdateDayInfo(title);
}

void frmMain::UpdateDayInfo(const QString& title) {
    setWindowTitle(mainWindowCaption(title));
    try {
        info_->setText(composeDayInfo(model_.year(), model_.month(), model_.selectedDay(), texts_,
                                      &model_.schedule()));
    } catch (...) {
        // A date the engine cannot describe keeps the previous text.
    }
}

// ---- navigation ------------------------------------------------------------------

DateState frmMain::dateState() const {
    return {int16_t(model_.year()), int16_t(model_.month()), int16_t(model_.selectedDay())};
}

void frmMain::select(const DateState& state) {
    model_.select(state.iYear, state.iMonth, state.iDay);
    ReDrawCalendar();
}

void frmMain::Image2_Click(int index) {
    DateState state = dateState();
    applyMove(state, index, model_.today());
    select(state);
}

// Moves "today" to the clock's day when it has changed (midnight, a clock change, a
// resume), keeping the selection on today when it was there; then arms the timer for
// the next midnight.
void frmMain::checkToday() {
    if (const auto turn = model_.turnToday()) {
        if (model_.selectedDate() == turn->before)
            select(dateStateOf(turn->now));
        else
            ReDrawCalendar();
    }
    armMidnight();
}

void frmMain::armMidnight() {
    // A moment past midnight, so the clock has surely turned when it fires.
    constexpr qint64 kPastMidnightMs = 50;
    const qint64 wait = msecsToNextMidnight(model_.clock().now()) + kPastMidnightMs;
    midnight_->start(int(qMin<qint64>(wait, std::numeric_limits<int>::max())));
}

void frmMain::showDate(int year, int month, int day) {
    select(dateStateOf(QDate(year, month, day)));
}

void frmMain::picMain_KeyDown(int key) {
    DateState state = dateState();
    applyKey(state, gridKeyFromQt(key));
    select(state);
}

void frmMain::picMain_MouseDown(Qt::MouseButton, QPointF position) {
    const GridHit hit = hitTestPlan(picMain_->plan(), position);
    if (hit.kind == GridHit::Kind::Header)
        return;
    // A blank cell or a press below the grid selects nothing but redraws.
    if (const QDate day = model_.dateForCell(hit.cell); day.isValid())
        model_.select(day.year(), day.month(), day.day());
    ReDrawCalendar();
}

// ---- layout and docking ----------------------------------------------------------

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Without a window manager nothing holds the maximum size but the window itself.
    if (const QSize bounded = size().boundedTo(maximumSize()); bounded != size()) {
        resize(bounded);
        return;
    }
    layoutControls();
    runPendingAct();
    startKeeper(kKeeperTicksAfterEvent);
}

void frmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    dockInfo();
    startKeeper(kKeeperTicksAfterEvent);
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        dockInfo();
        keepInfoVisibility();
        runPendingAct();
        startKeeper(kKeeperTicksAfterEvent);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() && loaded_) {
        // After a sleep or a clock change the timer may be late; coming back to the
        // window shows the right day at once.
        checkToday();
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

void frmMain::startKeeper(int ticks) {
    keeperTicks_ = qMax(keeperTicks_, ticks);
    if (!Timer1_->isActive())
        Timer1_->start();
}

void frmMain::Timer1_Timer() {
    if (--keeperTicks_ <= 0) {
        Timer1_->stop();
        // A window manager that restored without a new size: act on what there is.
        if (pendingAct_ && windowState() == Qt::WindowNoState)
            filledSize_ = {};
        runPendingAct();
    }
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
            if (enlarge_.enlarged && enlarge_.beforeFrame) {
                // Both sizes were taken for a window without its frame.
                enlarge_.saved += frameGeometry().size() - size();
                enlarge_.beforeFrame = false;
                if (const QScreen* where = screen())
                    setOuterSize(enlargedFrameSize(where->availableGeometry().size(),
                                                   infoFrameWidth(), bInfoHidden_));
            }
            centrePair();
        }
    }
}

void frmMain::centrePair() {
    const QScreen* where = screen();
    if (!where)
        return;
    const QRect available = where->availableGeometry();
    const QSize frame = frameGeometry().size();
    const QPoint centred = centredTopLeft(available, frame, infoFrameWidth(), bInfoHidden_);
    move(pairKeptOnScreen(available, QRect(centred, frame), infoFrameWidth(), bInfoHidden_));
    dockInfo();
}

bool frmMain::restoreFromMaximized(void (frmMain::*act)()) {
    constexpr Qt::WindowStates kFilled = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!(windowState() & kFilled))
        return true;
    filledSize_ = frameGeometry().size();
    setWindowState(windowState() & ~kFilled);
    if (windowState() == Qt::WindowNoState && frameGeometry().size() != filledSize_)
        return true; // restored at once
    // A window manager restores in its own time, and ignores sizes asked of a maximized
    // window: the act waits for the restored size.
    pendingAct_ = act;
    startKeeper(kKeeperTicksAfterEvent);
    return false;
}

void frmMain::runPendingAct() {
    if (!pendingAct_ || windowState() != Qt::WindowNoState || frameGeometry().size() == filledSize_)
        return;
    const auto act = std::exchange(pendingAct_, nullptr);
    (this->*act)();
}

void frmMain::setOuterSize(QSize outer) {
    const QSize frameExtra = frameGeometry().size() - size();
    resize(outer - frameExtra);
}

void frmMain::Command1_Click() {
    if (!restoreFromMaximized(&frmMain::Command1_Click))
        return;
    if (enlarge_.enlarged) {
        setOuterSize(enlarge_.saved);
        enlarge_ = {};
        Command1_->setText(QStringLiteral("↗"));
    } else {
        enlarge_.saved = frameGeometry().size();
        enlarge_.beforeFrame = frameGeometry().size() == size();
        if (const QScreen* where = screen())
            setOuterSize(enlargedFrameSize(where->availableGeometry().size(), infoFrameWidth(),
                                           bInfoHidden_));
        enlarge_.enlarged = true;
        Command1_->setText(QStringLiteral("↙"));
    }
    centrePair();
    picMain_->setFocus();
    kept_.enlarged = enlarge_.enlarged;
    keepSettings();
}

void frmMain::Command2_Click() {
    if (!restoreFromMaximized(&frmMain::Command2_Click))
        return;
    if (!bInfoHidden_) {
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
    kept_.infoShown = !bInfoHidden_;
    keepSettings();
}

void frmMain::mnuViewShowInfo_Click() {
    Command2_Click();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == info_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Show:
            dockInfo();
            break;
        case QEvent::WindowStateChange:
            // Not inside its own state change: once it is over.
            QTimer::singleShot(0, this, &frmMain::keepInfoVisibility);
            break;
        default:
            break;
        }
        return QMainWindow::eventFilter(watched, event);
    }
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

// The window is minimized only once the desktop has taken the address; when it cannot
// open it, the user is told so and the window stays as it is.
void frmMain::openWebLink(const QUrl& url) {
    if (!WebLinks::isOpenable(url))
        return;
    if (services_.openUrl(url)) {
        setWindowState((windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("无法打开网址：\n%1\n\n请检查系统是否设置了默认浏览器。")
                            .arg(url.toDisplayString()),
                        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("webLinkFailed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
