#include "ui/main/frmMain.h"

#include "reasons/Reasons.h"
#include "ui/info/frmInfo.h"
#include "ui/main/AboutDialog.h"
#include "ui/main/AccessibleControls.h"
#include "ui/main/AccountsDialog.h"
#include "ui/main/AgendaActions.h"
#include "ui/main/FontBoxKeys.h"
#include "ui/main/FontFilter.h"
#include "ui/main/FontListing.h"
#include "ui/main/FontSource.h"
#include "ui/main/PictureBox.h"
#include "ui/main/UserSettings.h"
#include "ui/main/WebLinks.h"
#include "ui/main/WindowPair.h"
#include "ui/model/AgendaBook.h"
#include "ui/model/AgendaFolderWatch.h"
#include "ui/model/HolidaySource.h"
#include "ui/model/SyncRunner.h"
#include "ui/model/SyncTexts.h"
#include "ui/model/WallClockAlarm.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

#include <cstdlib>
#include <limits>
#include <utility>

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

    controls_ = buildMainControls(*this, model_, dpi_, *services_.webAddresses);
    connectControls();

    info_ = new frmInfo(this);
    // Ctrl+G works from either window of the pair.
    info_->addAction(controls_.mnuCalendarGoTo);
    // Escape there gives the keys back to the grid (so does F6, the main window's item,
    // whose shortcuts hold in its tool window too).
    auto* backToGrid = new QAction(info_);
    backToGrid->setObjectName(QStringLiteral("infoBackToGrid"));
    backToGrid->setShortcut(QKeySequence(Qt::Key_Escape));
    // Only from its own text, also where it is a pane of the main window.
    backToGrid->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    info_->addAction(backToGrid);
    connect(backToGrid, &QAction::triggered, this, &frmMain::infoBackToGrid);
    connect(info_, &frmInfo::hideRequested, this, [this] {
        if (!pair_->infoHidden())
            mnuViewShowInfo_Click();
    });
    const MainControls& c = controls_;
    const PairMode mode = services_.pairMode.value_or(pairModeFor(QGuiApplication::platformName()));
    pair_ = new WindowPair({this, info_, c.Combo1, c.picToolbar, c.picMain, c.Image1, c.Command1,
                            c.Command2, c.mnuViewShowInfo, mode},
                           dpi_);
    connect(pair_->Timer1(), &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(pair_, &WindowPair::toggled, this, [this] {
        storedSettings_.enlarged = pair_->enlarged();
        storedSettings_.infoShown = !pair_->infoHidden();
        saveSettings();
        syncViewItems();
    });
    // The new size is said, as the keys that change it (F11) move nothing a reader hears.
    connect(pair_, &WindowPair::toggled, this, [this, enlarged = false]() mutable {
        const bool now = pair_->enlarged();
        if (now != std::exchange(enlarged, now) && loaded_)
            announce(*this, now ? QStringLiteral("放大窗口") : QStringLiteral("恢复窗口"));
    });

    // One shot at the next midnight, armed again each time: no periodic wake-up.
    midnight_ = new QTimer(this);
    midnight_->setObjectName(QStringLiteral("midnight"));
    midnight_->setSingleShot(true);
    midnight_->setTimerType(Qt::PreciseTimer);
    connect(midnight_, &QTimer::timeout, this, &frmMain::checkToday);
    // The system's clock is followed on the wall clock itself: its midnight, its changes
    // and resumes. (A clock of tests moves only when they say so; the timer serves it.)
    if (dynamic_cast<const SystemClock*>(&model_.clock())) {
        wallClock_ = new WallClockAlarm(this);
        wallClock_->setObjectName(QStringLiteral("wallClock"));
        connect(wallClock_, &WallClockAlarm::rang, this, &frmMain::checkToday);
    }

    sync_ = new SyncRunner(services_.syncProgram, this);
    sync_->setObjectName(QStringLiteral("syncRunner"));
    connect(sync_, &SyncRunner::statusChanged, this, &frmMain::syncStatusChanged);
    connect(sync_, &SyncRunner::passwordNeeded, this,
            [this](const calsync::Account& account) {
                // Over the accounts dialog when it is open, so neither hides the other.
                askSyncPassword(accounts_ ? static_cast<QWidget*>(accounts_) : this, *sync_, account);
            });
    c.mnuAgendaAccounts->setEnabled(!services_.syncProgram.isEmpty());

    c.picMain->setDefaultPictureSize(
        pair_->sizeForGrid(minimumGridPicture(c.picMain->drawingFont(), c.picMain)));
    connectAgenda();
}

// The agenda is read after the grid's first paint, so a large one does not hold up the
// window's first appearance; its days are drawn in as soon as it is in.
void frmMain::connectAgenda() {
    const MainControls& c = controls_;
    info_->addAction(c.mnuAgendaNew);
    if (services_.agendaDirectory.isEmpty()) {
        for (QAction* action : {c.mnuAgendaNew, c.mnuAgendaImport, c.mnuAgendaExport})
            action->setEnabled(false);
        return;
    }
    agenda_ = new AgendaBook(services_.agendaDirectory, this);
    agenda_->setObjectName(QStringLiteral("agenda"));
    model_.setAgenda(agenda_);
    agendaActions_ = new AgendaActions(*agenda_, *this);
    // What other programs write into the folder is read in too, watched from just before
    // the first load; the book's own writes and the folder as the sync's reload reads it are
    // marked seen, so they cause no second load.
    auto* folderWatch = new AgendaFolderWatch(services_.agendaDirectory, this);
    folderWatch->setObjectName(QStringLiteral("agendaFolderWatch"));
    connect(c.picMain, &PictureBox::firstPainted, folderWatch, &AgendaFolderWatch::start,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    connect(c.picMain, &PictureBox::firstPainted, agenda_, &AgendaBook::reload,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    connect(agenda_, &AgendaBook::changed, this, [this] {
        ReDrawCalendar();
        agendaActions_->reportUnreadable();
    });
    // The user's edits go to the server a little later; what the sync wrote into the store
    // is read back in.
    connect(agenda_, &AgendaBook::edited, sync_, &SyncRunner::localChanged);
    connect(folderWatch, &AgendaFolderWatch::changedOutside, agenda_, &AgendaBook::reload);
    connect(agenda_, &AgendaBook::stored, folderWatch, &AgendaFolderWatch::markWritten);
    connect(sync_, &SyncRunner::remoteChanged, folderWatch, &AgendaFolderWatch::markFolderSeen);
    connect(sync_, &SyncRunner::remoteChanged, agenda_, &AgendaBook::reload);
    connect(c.mnuAgendaNew, &QAction::triggered, this,
            [this] { agendaActions_->newEvent(model_.selectedDate()); });
    connect(c.mnuAgendaImport, &QAction::triggered, agendaActions_, &AgendaActions::importFile);
    connect(c.mnuAgendaExport, &QAction::triggered, agendaActions_, &AgendaActions::exportFile);
    connect(c.picMain, &PictureBox::doubleClicked, this, &frmMain::picMain_DoubleClick);
    if (auto* menu = findChild<QMenu*>(QStringLiteral("mnuAgenda"))) {
        const QList<QAction*> items = menu->actions();
        agendaActions_->addDayItems(*menu, items.value(items.indexOf(c.mnuAgendaNew) + 1));
    }
    QPlainTextEdit* text = info_->Text1();
    text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(text, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        agendaActions_->showInfoMenu(*info_->Text1(), position, infoAgenda_);
    });
    agendaActions_->offerDayMenus(*c.picMain, *text);
}

frmMain::~frmMain() = default;

void frmMain::connectControls() {
    const MainControls& c = controls_;
    for (size_t i = 0; i < c.calendarMoves.size(); ++i)
        connect(c.calendarMoves[i], &QAction::triggered, this, [this, i] { makeMove(Move(i)); });
    connect(c.mnuViewShowInfo, &QAction::triggered, this, &frmMain::mnuViewShowInfo_Click);
    connect(c.mnuCalendarGoTo, &QAction::triggered, this, &frmMain::mnuCalendarGoTo_Click);
    connect(c.mnuCalendarUpdateHolidays, &QAction::triggered, this, &frmMain::mnuCalendarUpdateHolidays_Click);
    connect(c.mnuCalendarToday, &QAction::triggered, this, [this] { makeMove(Move::Today); });
    // Closing the main window ends the program, as its own close does.
    connect(c.mnuCalendarExit, &QAction::triggered, this, &QWidget::close);
    connect(c.mnuViewEnlarge, &QAction::triggered, this, &frmMain::mnuViewEnlarge_Click);
    connect(c.mnuViewGoToInfo, &QAction::triggered, this, &frmMain::mnuViewGoToInfo_Click);
    connect(c.mnuAgendaAccounts, &QAction::triggered, this, &frmMain::mnuAgendaAccounts_Click);
    connect(c.mnuHelpAbout, &QAction::triggered, this, [this] { showAboutDialog(this); });
    const WebAddresses addresses = *services_.webAddresses;
    connect(c.homePage, &QAction::triggered, this,
            [this, addresses] { WebLinks::open(*this, addresses.homePage, services_.openUrl); });
    connect(c.update, &QAction::triggered, this,
            [this, addresses] { WebLinks::open(*this, addresses.update, services_.openUrl); });
    for (QLabel* image : c.Image2)
        image->installEventFilter(this);
    connect(c.Combo1, &QComboBox::activated, this, &frmMain::Combo1_Click);
    guardFontChooserKeys(c.Combo1);
    connect(c.Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(c.Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    connect(c.picMain, &PictureBox::keyDown, this, &frmMain::picMain_KeyDown);
    connect(c.picMain, &PictureBox::mouseDown, this, &frmMain::picMain_MouseDown);
    connect(c.picMain, &PictureBox::wheelMonths, this, &frmMain::picMain_Wheel);
}

// ---- start-up and fonts ----------------------------------------------------------

void frmMain::Load() {
    texts_ = loadTextCollections();
    model_.setSchedule(HolidaySource::loadDefault().schedule());
    if (!services_.fonts)
        services_.fonts = std::make_shared<SystemFonts>();
    storedSettings_ = services_.settings ? readUserSettings(*services_.settings) : UserSettings{};
    // A stored font that is missing now (not installed yet, not Chinese-capable) stays
    // stored: the grid uses the default meanwhile, and the next start may find it again.
    if (savedFontUsable(*services_.fonts, storedSettings_.gridFont))
        controls_.picMain->setFontName(storedSettings_.gridFont);
    pair_->prepare(storedSettings_.infoShown);
    syncViewItems();
    model_.turnToday();
    select(clockStateOf(model_.today()));
    show(); // picMain plans the month again at the size it is shown at
    pair_->placeAtStart(storedSettings_.enlarged);
    armMidnight();
    loaded_ = true;
    activateWindow();
    controls_.picMain->setFocus();
    controls_.Combo1->setEnabled(false);
    listFonts();
    sync_->start();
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
    controls_.Combo1->addItems(families);
    pair_->fitFontChooser();
    // The grid's font chosen by its name is selected and drawn in. A default the list
    // does not hold by name shows the family actually in use, and is left as it is: the
    // user has chosen nothing, so nothing is drawn anew or saved.
    if (const int named = int(families.indexOf(controls_.picMain->FontName())); named >= 0) {
        controls_.Combo1->setCurrentIndex(named);
        Combo1_Click();
    } else {
        controls_.Combo1->setCurrentIndex(
            shownFamilyIndex(families, familiesInUse(controls_.picMain->drawingFont())));
    }
    controls_.Combo1->setEnabled(true);
}

void frmMain::Combo1_Click() {
    if (controls_.Combo1->currentIndex() < 0)
        return;
    controls_.picMain->setFontName(controls_.Combo1->currentText());
    ReDrawCalendar();
    // The keys are the grid's again: arrows and pages move the day, not the font.
    controls_.picMain->setFocus();
    // Only the user's choice is saved, not the selection that ends the listing.
    if (controls_.Combo1->isEnabled() &&
        storedSettings_.gridFont != controls_.Combo1->currentText()) {
        storedSettings_.gridFont = controls_.Combo1->currentText();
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
    if (agendaActions_)
        agendaActions_->closeDialogs();
    if (info_)
        info_->unload();
    event->accept();
    emit closed();
}

void endProgramOnClose(frmMain& window) {
    QObject::connect(&window, &frmMain::closed, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(0); });
}

// ---- the month grid --------------------------------------------------------------

void frmMain::ReDrawCalendar() {
    controls_.picMain->redraw();
    const QString title = model_.title();
    controls_.Label1->setText(title);
    controls_.Label1->adjustSize();
    // The shadow is the same text in the same font: measured once, for both.
    controls_.Label2->setText(title);
    controls_.Label2->resize(controls_.Label1->size());
    UpdateDayInfo(title);
}

void frmMain::UpdateDayInfo(const QString& title) {
    setWindowTitle(mainWindowCaption(title));
    const std::vector<AgendaLine> events = model_.agendaLines(model_.selectedDay());
    QStringList agendaLines;
    for (const AgendaLine& line : events)
        agendaLines << line.text;
    shownSyncStatus_ = calsync::statusText(sync_->status(), model_.clock().now());
    try {
        info_->setText(calsync::withSyncStatus(
            withAgendaLines(composeDayInfo(model_.year(), model_.month(), model_.selectedDay(),
                                           texts_, &model_.schedule(), model_.today()),
                            agendaLines),
            shownSyncStatus_));
        // The context menu's events are those of the text shown.
        infoAgenda_ = events;
        if (agendaActions_)
            agendaActions_->setDay(model_.selectedDate(), events);
    } catch (...) {
        // A date the engine cannot describe keeps the previous text.
    }
}

void frmMain::syncStatusChanged() {
    if (!loaded_ || calsync::statusText(sync_->status(), model_.clock().now()) == shownSyncStatus_)
        return;
    // Only the last line is new: the day's text stays where the reader has scrolled it.
    QScrollBar* scroll = info_->Text1()->verticalScrollBar();
    const int position = scroll->value();
    UpdateDayInfo(model_.title());
    scroll->setValue(position);
}

// The accounts dialog, beside the windows; asked again while open, it comes to the front.
void frmMain::mnuAgendaAccounts_Click() {
    if (accounts_) {
        accounts_->raise();
        accounts_->activateWindow();
        return;
    }
    accounts_ = new AccountsDialog(*sync_, this);
    accounts_->setAttribute(Qt::WA_DeleteOnClose);
    // Beside the windows, not over them: a window-modal dialog would block the main
    // window's own close button while it is open.
    accounts_->setModal(false);
    accounts_->show();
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
            select(clockStateOf(turn->now));
        else
            ReDrawCalendar();
    }
    armMidnight();
}

void frmMain::armMidnight() {
    // A moment past midnight, so the clock has surely turned when it fires.
    constexpr qint64 kPastMidnightMs = 50;
    const QDateTime now = model_.clock().now();
    if (wallClock_)
        return wallClock_->ringAt(now.addMSecs(msecsToNextMidnight(now) + kPastMidnightMs));
    const qint64 wait = msecsToNextMidnight(now) + kPastMidnightMs;
    midnight_->start(int(qMin<qint64>(wait, std::numeric_limits<int>::max())));
}

void frmMain::showDate(int year, int month, int day) {
    select(dateStateOf(QDate(year, month, day)));
}

// The date dialog, on the selected day; once accepted the window shows the day chosen.
// Asked again while it is open, it comes to the front.
// Runs the update in a process of its own (the window never waits on the network); once
// it is done, the schedule is read again and the outcome said in a box.
void frmMain::mnuCalendarUpdateHolidays_Click() {
    QStringList command = services_.holidayUpdate;
    if (command.isEmpty())
        command = {QCoreApplication::applicationFilePath(), QStringLiteral("--update-holidays")};
    QAction* item = controls_.mnuCalendarUpdateHolidays;
    item->setEnabled(false);
    auto* update = new QProcess(this);
    update->setObjectName(QStringLiteral("holidayUpdate"));
    update->setProgram(command.takeFirst());
    update->setArguments(command);
    const auto done = [this, update, item](bool ran) {
        const QString out = QString::fromLocal8Bit(update->readAllStandardOutput()).trimmed();
        const QString err = QString::fromLocal8Bit(update->readAllStandardError()).trimmed();
        const bool ok = ran && update->exitStatus() == QProcess::NormalExit && update->exitCode() == 0;
        update->deleteLater();
        item->setEnabled(true);
        if (ok) {
            model_.setSchedule(HolidaySource::loadDefault().schedule());
            ReDrawCalendar();
        }
        QString text = ok ? out : (err.isEmpty() ? out : err);
        if (!ran)
            text = QStringLiteral("无法运行节假日更新：%1").arg(chineseReason(update->errorString()));
        auto* box = new QMessageBox(ok ? QMessageBox::Information : QMessageBox::Warning,
                                    QStringLiteral("更新节假日安排"), text, QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("holidayUpdateDone"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    connect(update, &QProcess::finished, this, [done] { done(true); });
    connect(update, &QProcess::errorOccurred, this, [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(false);
    });
    update->start();
}

void frmMain::mnuCalendarGoTo_Click() {
    if (goTo_) {
        goTo_->raise();
        goTo_->activateWindow();
        return;
    }
    goTo_ = new GoToDateDialog(model_.selectedDate(), goToRange(), goToWay_, this);
    goTo_->setAttribute(Qt::WA_DeleteOnClose);
    connect(goTo_, &QDialog::accepted, this, [this, dialog = goTo_.data()] {
        goToWay_ = dialog->way();
        const QDate day = dialog->chosenDay();
        showDate(day.year(), day.month(), day.day());
    });
    goTo_->open();
}

void frmMain::picMain_KeyDown(int key) {
    DateState state = dateState();
    applyKey(state, gridKeyFromQt(key));
    select(state);
}

void frmMain::picMain_Wheel(int months) {
    // One month move per notch, each as Page Up or Page Down makes it.
    const Move move = months < 0 ? Move::PreviousMonth : Move::NextMonth;
    DateState state = dateState();
    for (int i = 0; i < std::abs(months); ++i)
        applyMove(state, move, model_.today());
    select(state);
}

void frmMain::picMain_MouseDown(Qt::MouseButton, QPointF position) {
    const GridHit hit = hitTestPlan(controls_.picMain->plan(), position);
    if (hit.kind == GridHit::Kind::Header)
        return;
    // A blank cell or a press below the grid selects nothing but redraws.
    if (const QDate day = model_.dateForCell(hit.cell); day.isValid())
        model_.select(day.year(), day.month(), day.day());
    ReDrawCalendar();
}

// A double click keeps what its first click did (the day selected) and opens a new event
// on that day.
void frmMain::picMain_DoubleClick(QPointF position) {
    const GridHit hit = hitTestPlan(controls_.picMain->plan(), position);
    if (hit.kind != GridHit::Kind::Cell)
        return;
    if (const QDate day = model_.dateForCell(hit.cell); day.isValid())
        agendaActions_->newEvent(day);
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
    } else if (event->type() == QEvent::PaletteChange) {
        colourTitle(controls_, palette());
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

void frmMain::mnuViewEnlarge_Click() {
    Command1_Click();
    // From a maximized window the toggle waits for the restore; the tick follows it then.
    syncViewItems();
}

void frmMain::syncViewItems() {
    controls_.mnuViewEnlarge->setChecked(pair_->enlarged());
    controls_.mnuViewGoToInfo->setEnabled(!pair_->infoHidden());
}

// The keys to the information text, so it can be read and scrolled without a mouse; from
// there, back to the grid.
void frmMain::mnuViewGoToInfo_Click() {
    if (info_->Text1()->hasFocus())
        return infoBackToGrid();
    if (pair_->infoHidden() || !info_->isVisible())
        return;
    info_->activateWindow();
    info_->raise();
    info_->Text1()->setFocus(Qt::ShortcutFocusReason);
}

void frmMain::infoBackToGrid() {
    activateWindow();
    controls_.picMain->setFocus(Qt::ShortcutFocusReason);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const auto& images = controls_.Image2;
    for (size_t i = 0; i < images.size(); ++i) {
        if (watched == images[i] && event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (images[i]->rect().contains(mouse->position().toPoint()))
                Image2_Click(int(i));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
