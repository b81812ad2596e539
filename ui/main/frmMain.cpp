#include "ui/main/frmMain.h"

#include "ui/info/frmInfo.h"
#include "ui/main/FontFilter.h"
#include "ui/main/FontListing.h"
#include "ui/main/FontSource.h"
#include "ui/main/PictureBox.h"
#include "ui/main/UserSettings.h"
#include "ui/main/WebLinks.h"
#include "ui/main/WindowLayout.h"
#include "ui/main/WindowPair.h"
#include "ui/model/HolidaySource.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <limits>
#include <utility>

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
    pair_ = new WindowPair({this, info_, Combo1_, picToolbar_, picMain_, Image1_, Command1_,
                            Command2_, mnuViewShowInfo_},
                           dpi_);
    connect(pair_->Timer1(), &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(pair_, &WindowPair::toggled, this, [this] {
        storedSettings_.enlarged = pair_->enlarged();
        storedSettings_.infoShown = !pair_->infoHidden();
        saveSettings();
    });

    // One shot at the next midnight, armed again each time: no periodic wake-up.
    midnight_ = new QTimer(this);
    midnight_->setObjectName(QStringLiteral("midnight"));
    midnight_->setSingleShot(true);
    midnight_->setTimerType(Qt::PreciseTimer);
    connect(midnight_, &QTimer::timeout, this, &frmMain::checkToday);

    picMain_->setDefaultPictureSize(
        pair_->sizeForGrid(minimumGridPicture(picMain_->drawingFont(), picMain_)));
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
        Move move;
    } calendarItems[] = {
        {"mnuCalendarLastYear", QStringLiteral("上一年(&L)"), Move::PreviousYear},
        {"mnuCalendarLastMonth", QStringLiteral("上个月(&A)"), Move::PreviousMonth},
        {"mnuCalendarNextMonth", QStringLiteral("下个月(&E)"), Move::NextMonth},
        {"mnuCalendarNextYear", QStringLiteral("下一年(&N)"), Move::NextYear},
    };
    for (const auto& item : calendarItems) {
        QAction* action = mnuCalendar->addAction(item.caption);
        action->setObjectName(QLatin1StringView(item.name));
        const Move move = item.move;
        connect(action, &QAction::triggered, this, [this, move] { makeMove(move); });
        if (move == Move::PreviousMonth)
            mnuCalendarLastMonth_ = action;
        else if (move == Move::NextMonth)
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
    storedSettings_ = services_.settings ? readUserSettings(*services_.settings) : UserSettings{};
    // A stored font that is gone, or cannot write Chinese, leaves the default.
    if (!storedSettings_.gridFont.isEmpty() && fontPassesFilter(storedSettings_.gridFont) &&
        services_.fonts->writesSimplifiedChinese(storedSettings_.gridFont))
        picMain_->setFontName(storedSettings_.gridFont);
    else
        storedSettings_.gridFont.clear();
    pair_->prepare(storedSettings_.infoShown);
    model_.turnToday();
    select(dateStateOf(model_.today()));
    mnuCalendarLastMonth_->setText(mnuCalendarLastMonth_->text() + QStringLiteral("\tPage Up"));
    mnuCalendarNextMonth_->setText(mnuCalendarNextMonth_->text() + QStringLiteral("\tPage Down"));
    show(); // picMain plans the month again at the size it is shown at
    pair_->placeAtStart(storedSettings_.enlarged);
    armMidnight();
    loaded_ = true;
    activateWindow();
    picMain_->setFocus();
    Combo1_->setEnabled(false);
    listFonts();
}

// Lists the fonts that can write Simplified Chinese into Combo1, each family once; the
// progress shows in the caption of frmInfo. Combo1 stays disabled until the list is in.
void frmMain::listFonts() {
    fontListing_ = new FontListing(services_.fonts, this);
    connect(fontListing_, &FontListing::progress, this, [this](int done, int count) {
        info_->setWindowTitle(QStringLiteral("↙ 正在处理字体……%1/%2").arg(done).arg(count));
    });
    connect(fontListing_, &FontListing::finished, this, &frmMain::fontsListed);
    fontListing_->start();
}

bool frmMain::fontsStopped() const {
    return fontListing_ && !fontListing_->running();
}

void frmMain::fontsListed(const QStringList& families) {
    info_->setWindowTitle(QStringLiteral("↓ 日程信息"));
    Combo1_->addItems(families);
    pair_->fitFontChooser();
    // The grid's font chosen by its name is selected and drawn in. A default the list
    // does not hold by name shows the family actually in use, and is left as it is: the
    // user has chosen nothing, so nothing is drawn anew or saved.
    if (const int named = int(families.indexOf(picMain_->FontName())); named >= 0) {
        Combo1_->setCurrentIndex(named);
        Combo1_Click();
    } else {
        Combo1_->setCurrentIndex(
            shownFamilyIndex(families, familiesInUse(picMain_->drawingFont())));
    }
    Combo1_->setEnabled(true);
}

void frmMain::Combo1_Click() {
    if (Combo1_->currentIndex() < 0)
        return;
    picMain_->setFontName(Combo1_->currentText());
    ReDrawCalendar();
    // The keys are the grid's again: arrows and pages move the day, not the font.
    picMain_->setFocus();
    // Only the user's choice is saved, not the selection that ends the listing.
    if (Combo1_->isEnabled() && storedSettings_.gridFont != Combo1_->currentText()) {
        storedSettings_.gridFont = Combo1_->currentText();
        saveSettings();
    }
}

void frmMain::saveSettings() {
    if (services_.settings)
        writeUserSettings(*services_.settings, storedSettings_);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // A close is never refused; a running listing is only told to stop.
    if (fontListing_)
        fontListing_->stop();
    pair_->stop();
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
    if (const std::optional<Move> move = toolbarMove(index))
        makeMove(*move);
    else
        ReDrawCalendar();
}

void frmMain::makeMove(Move move) {
    DateState state = dateState();
    applyMove(state, move, model_.today());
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

// ---- layout and docking: the pair places both windows -------------------------------

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    pair_->mainResized();
}

void frmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    pair_->mainMoved();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        pair_->mainStateChanged();
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() && loaded_) {
        // After a sleep or a clock change the timer may be late; coming back to the
        // window shows the right day at once.
        checkToday();
    }
}

void frmMain::Timer1_Timer() {
    pair_->settle();
}

void frmMain::Command1_Click() {
    pair_->toggleEnlarged();
}

void frmMain::Command2_Click() {
    pair_->toggleInfo();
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
