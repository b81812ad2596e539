#include "ui/main/WindowPair.h"

#include "ui/Design.h"
#include "ui/Twips.h"
#include "ui/info/frmInfo.h"
#include "ui/main/WindowLayout.h"
#include "ui/main/WindowPosition.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

// The settle timer's interval: about one frame. It runs only for a moment after a move, a
// resize or a change of state, to catch a frame the window manager reports late, and
// then stops, so an idle program has no timer of its own.
constexpr int kSettleIntervalMs = 16;
constexpr int kSettleTicksAfterEvent = 15;
constexpr int kSettleTicksAtStart = 60;
// How long after a showing the information window must be where it was put, and how
// often that is looked at: a slow window manager gets a second look before the pair
// becomes one window.
constexpr int kDockingCheckMs = 1500;
constexpr int kDockingChecks = 2;

bool isNormal(const QWidget* window) {
    return !(window->windowState() &
             (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The focus reasons that leave the focus on a button: the user put it there.
bool keepsFocus(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ActiveWindowFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

WindowPair::WindowPair(const Controls& controls, double dpi)
    : QObject(controls.main), main_(controls.main), info_(controls.info), Combo1_(controls.Combo1),
      picToolbar_(controls.picToolbar), picMain_(controls.picMain), Image1_(controls.Image1),
      Command1_(controls.Command1), Command2_(controls.Command2),
      mnuViewShowInfo_(controls.mnuViewShowInfo), Timer1_(new QTimer(main_)), dpi_(dpi),
      mode_(controls.mode) {
    // The window manager may place, move or minimize the information window on its own.
    info_->installEventFilter(this);
    Command1_->installEventFilter(this);
    Command2_->installEventFilter(this);

    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(kSettleIntervalMs);

    // Design client area below the menu bar.
    const QSize client = Twips::toPixels(Design::mainClient, dpi_);
    designClient_ = QSize(client.width(), client.height() + main_->menuBar()->sizeHint().height());
    // A window larger than the whole desktop shows nothing more, while the toolkit keeps a
    // picture of every window's full size: a window manager's odd request or an absurd
    // font DPI stays bounded.
    if (const QScreen* where = main_->screen()) {
        main_->setMaximumSize(where->virtualSize());
        designClient_ = designClient_.boundedTo(main_->maximumSize());
    }
    if (mode_ == PairMode::Embedded) {
        // Part of the main window's client area, it moves, minimizes and stacks with it.
        info_->setParent(main_->centralWidget(), Qt::Widget);
        paneWidth_ = infoDesignWidth();
    }
}

// The information window's own width for the system font, or the design's without one.
int WindowPair::infoDesignWidth() const {
    if (const auto* info = qobject_cast<const frmInfo*>(info_.data()))
        return info->designWidth();
    return Twips::toPixels(Design::infoClient, dpi_).width();
}

int WindowPair::px(int twips) const {
    return Twips::toPixels(twips, dpi_);
}

// Where the grid font needs taller or wider cells than the design gives (a CJK face has
// a taller line), the default window grows just enough; the design size stays the
// minimum.
QSize WindowPair::sizeForGrid(QSize neededPicture) {
    const QSize client = Twips::toPixels(Design::mainClient, dpi_);
    const QSize designPicture(client.width(), client.height() - picMain_->y());
    QSize growth = (neededPicture - designPicture).expandedTo({0, 0});
    if (const QScreen* where = main_->screen())
        growth = gridGrowthOnScreen(growth, where->availableGeometry().size(), infoDesignWidth(),
                                    client);
    main_->resize(designClient_ + growth);
    return designPicture + growth;
}

void WindowPair::prepare(bool infoShown) {
    if (infoShown) {
        info_->show();
    } else {
        bInfoHidden_ = true;
        Command2_->setText(QStringLiteral("→"));
        Command2_->setToolTip(QStringLiteral("显示日程信息"));
        mnuViewShowInfo_->setChecked(false);
    }
    // The size before the first showing is the smallest the window may take.
    minimumClient_ = designClient_;
    if (mode_ == PairMode::Embedded) {
        fitPaneToScreen();
        main_->resize(main_->size() + QSize(shownPaneWidth(), 0));
    }
    main_->setMinimumSize(leastClientSize());
}

void WindowPair::placeAtStart(bool enlarged) {
    centrePair();
    centreWhenFramed_ = main_->frameGeometry().size() == main_->size();
    startSettling(kSettleTicksAtStart);
    if (enlarged)
        toggleEnlarged();
    checkDockingHeldSoon();
}

void WindowPair::checkDockingHeldSoon() {
    if (mode_ != PairMode::Docked || bInfoHidden_)
        return;
    dockingChecks_ = kDockingChecks;
    refusedAt_.reset();
    if (!std::exchange(dockingCheckPending_, true))
        QTimer::singleShot(kDockingCheckMs, this, &WindowPair::checkDockingHeld);
}

void WindowPair::checkDockingHeld() {
    dockingCheckPending_ = false;
    if (mode_ != PairMode::Docked || !info_ || !info_->isVisible() || !isNormal(main_) ||
        !main_->isVisible())
        return;
    // Refused: the server has the window, still, elsewhere than the toolkit put it (within
    // a pixel or two, as rounding at a scale factor leaves it). A window manager that
    // merely moves it late, or a user dragging it, moves it between the looks.
    const std::optional<QPoint> real = serverPosition(*info_);
    if (!real || (*real - info_->geometry().topLeft()).manhattanLength() <= 2 ||
        (refusedAt_ && *refusedAt_ != *real)) {
        refusedAt_.reset();
        return;
    }
    refusedAt_ = real;
    if (--dockingChecks_ > 0) {
        dockInfo();
        dockingCheckPending_ = true;
        QTimer::singleShot(kDockingCheckMs, this, &WindowPair::checkDockingHeld);
        return;
    }
    embedInfo();
}

void WindowPair::embedInfo() {
    mode_ = PairMode::Embedded;
    info_->hide();
    info_->setParent(main_->centralWidget(), Qt::Widget);
    paneWidth_ = infoDesignWidth();
    fitPaneToScreen();
    resizeForPane(shownPaneWidth());
    syncInfoVisibility();
    centrePair();
}

void WindowPair::stop() {
    Timer1_->stop();
}

void WindowPair::mainResized() {
    // Without a window manager nothing holds the maximum size but the window itself.
    if (const QSize bounded = main_->size().boundedTo(main_->maximumSize());
        bounded != main_->size()) {
        main_->resize(bounded);
        return;
    }
    layoutControls();
    runPendingAct();
    startSettling(kSettleTicksAfterEvent);
}

int WindowPair::shownPaneWidth() const {
    return mode_ == PairMode::Embedded && !bInfoHidden_ ? paneWidth_ : 0;
}

QSize WindowPair::leastClientSize() const {
    return minimumClient_ + QSize(shownPaneWidth(), 0);
}

void WindowPair::fitPaneToScreen() {
    const QScreen* where = main_->screen();
    if (!where)
        return;
    const int design = infoDesignWidth();
    const int frame = main_->frameGeometry().width() - main_->width();
    // Narrower by a third at most, as the docked window, so its lines stay readable.
    const EmbeddedWidths widths = embeddedWidths(where->availableGeometry().width() - frame,
                                                 designClient_.width(), design, design * 2 / 3);
    paneWidth_ = widths.pane;
    minimumClient_.setWidth(widths.gridMinimum);
}

// The window grows or shrinks by the pane, inside the screen's available area. Enlarged,
// it keeps its size, the grid giving or taking the room, and the size it is restored to
// follows the pane.
void WindowPair::resizeForPane(int change) {
    // The size is taken before the new minimum, which would grow the window first.
    QSize size = main_->size() + QSize(change, 0);
    if (const QScreen* where = main_->screen())
        size.setWidth(qMin(size.width(), where->availableGeometry().width() -
                                             (main_->frameGeometry().width() - main_->width())));
    main_->setMinimumSize(leastClientSize());
    if (enlarge_.enlarged)
        enlarge_.saved.rwidth() += change;
    else
        main_->resize(size.expandedTo(leastClientSize()));
    layoutControls();
}

void WindowPair::mainMoved() {
    dockInfo();
    startSettling(kSettleTicksAfterEvent);
}

void WindowPair::mainStateChanged() {
    dockInfo();
    syncInfoVisibility();
    runPendingAct();
    startSettling(kSettleTicksAfterEvent);
}

void WindowPair::layoutControls() {
    enforceMinimumSize();
    const int clientWidth = main_->centralWidget()->width() - shownPaneWidth();
    const ControlSizes sizes{px(Design::margin), Combo1_->width(),   picToolbar_->width(),
                             picMain_->y(),      Command1_->width(), Command2_->width()};
    Combo1_->move(combo1Left(clientWidth, sizes), Combo1_->y());
    placePicToolbar();
    sizePicMain();
    dockInfo();
    Command1_->move(command1Pos(clientWidth, sizes));
    Command2_->move(command2Pos(clientWidth, sizes));
    syncInfoVisibility();
}

void WindowPair::fitFontChooser() {
    // The popup is as wide as the longest name, so no name is cut.
    const QFontMetrics metrics(Combo1_->view()->font());
    int widest = 0;
    for (int i = 0; i < Combo1_->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(Combo1_->itemText(i)));
    Combo1_->view()->setMinimumWidth(widest + 2 * metrics.averageCharWidth() +
                                     main_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The box itself is as wide as the longest name where the row has room for it.
    Combo1_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int wanted = Combo1_->sizeHint().width();
    // Left at that policy, the box would resize itself to the longest name a moment later,
    // past the width given here and out of the window.
    Combo1_->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    const ControlSizes sizes{px(Design::margin), 0, picToolbar_->width()};
    Combo1_->resize(combo1Width(wanted, Twips::toPixels(Design::combo1, dpi_).width(),
                                Twips::toPixels(Design::mainClient, dpi_).width(),
                                Image1_->geometry().right() + 1, sizes),
                    Combo1_->height());
    layoutControls();
}

void WindowPair::enforceMinimumSize() {
    // The toolkit holds the minimum already; this catches a window manager that does not.
    if (minimumClient_.isEmpty())
        return;
    const QSize wanted = main_->size().expandedTo(leastClientSize());
    if (wanted != main_->size() && !main_->isMinimized())
        main_->resize(wanted);
}

void WindowPair::placePicToolbar() {
    const ControlSizes sizes{px(Design::margin), Combo1_->width(), picToolbar_->width()};
    picToolbar_->move(picToolbarLeft(Combo1_->x(), sizes), picToolbar_->y());
}

void WindowPair::sizePicMain() {
    ControlSizes sizes;
    sizes.picMainTop = picMain_->y();
    const QSize client = main_->centralWidget()->size() - QSize(shownPaneWidth(), 0);
    if (const auto rect = picMainRect(client, sizes); rect && *rect != picMain_->geometry())
        picMain_->setGeometry(*rect);
}

int WindowPair::infoFrameWidth() const {
    // Its design width: where the screen made it narrower it widens again once there is
    // room. A pane is part of the main window, which is then the whole pair.
    if (!info_ || mode_ == PairMode::Embedded)
        return 0;
    return infoDesignWidth() + info_->frameGeometry().width() - info_->width();
}

QRect WindowPair::dockedInfoTarget() const {
    const int width = infoFrameWidth();
    const QRect mainFrame = main_->frameGeometry();
    // Narrower by a third at most, so its lines stay readable; less room than that puts
    // it over the main window.
    const QScreen* where = main_->screen();
    return where ? infoFrameOnScreen(where->availableGeometry(), mainFrame, width, width * 2 / 3)
                 : dockedInfoFrame(mainFrame, width);
}

void WindowPair::dockInfo() {
    if (mode_ == PairMode::Embedded)
        return placePane();
    if (!info_ || main_->isMinimized())
        return;
    const QSize frameExtra = info_->frameGeometry().size() - info_->size();
    const QRect target = dockedInfoTarget();
    QSize client = target.size() - frameExtra;
    // At a fractional scale Qt's frames are rounded a pixel short: the height from the
    // server's own pixels (asked only then, as it costs a connection).
    if (const double ratio = main_->devicePixelRatioF(); ratio != std::floor(ratio)) {
        const auto mainFrame = serverFrame(*main_), infoFrame = serverFrame(*info_);
        if (mainFrame && infoFrame && target.height() == main_->frameGeometry().height())
            client.setHeight(dockedInfoClientHeight(mainFrame->client.height(), mainFrame->frame,
                                                    infoFrame->frame, ratio));
    }
    if (client.height() > 0 && client != info_->size())
        info_->setFixedSize(client);
    if (info_->frameGeometry().topLeft() != target.topLeft())
        info_->move(target.topLeft());
}

// The pane fills the client area's right part, below the menu bar.
void WindowPair::placePane() {
    if (!info_)
        return;
    const QWidget* client = main_->centralWidget();
    const QRect pane(client->width() - paneWidth_, 0, paneWidth_, client->height());
    if (pane.height() > 0 && pane.size() != info_->size())
        info_->setFixedSize(pane.size());
    if (info_->pos() != pane.topLeft())
        info_->move(pane.topLeft());
}

void WindowPair::syncInfoVisibility() {
    if (!info_ || !main_->isVisible())
        return;
    // A pane goes with its window in any state.
    const bool embedded = mode_ == PairMode::Embedded;
    const bool wanted = infoShouldBeVisible(embedded || isNormal(main_), bInfoHidden_);
    if (info_->isVisible() != wanted)
        info_->setVisible(wanted);
    // A window manager may offer to minimize the information window on its own; it
    // belongs to the main window and comes straight back.
    if (!embedded && wanted && info_->isMinimized())
        info_->setWindowState(info_->windowState() & ~Qt::WindowMinimized);
}

void WindowPair::startSettling(int ticks) {
    settleTicks_ = qMax(settleTicks_, ticks);
    if (!Timer1_->isActive())
        Timer1_->start();
}

void WindowPair::settle() {
    if (--settleTicks_ <= 0) {
        Timer1_->stop();
        // A window manager that restored without a new size: act on what there is.
        if (pendingAct_ && main_->windowState() == Qt::WindowNoState)
            filledSize_ = {};
        runPendingAct();
    }
    if (!main_->isVisible())
        return;
    enforceMinimumSize();
    placePicToolbar();
    sizePicMain();
    dockInfo();
    syncInfoVisibility();
    if (centreWhenFramed_) {
        if (main_->frameGeometry().size() != main_->size()) {
            centreWhenFramed_ = false;
            if (enlarge_.enlarged && enlarge_.beforeFrame) {
                // Both sizes were taken for a window without its frame.
                enlarge_.saved += main_->frameGeometry().size() - main_->size();
                enlarge_.beforeFrame = false;
                if (const QScreen* where = main_->screen())
                    setOuterSize(enlargedFrameSize(where->availableGeometry().size(),
                                                   infoFrameWidth(), bInfoHidden_));
            }
            centrePair();
        }
    }
}

void WindowPair::centrePair() {
    const QScreen* where = main_->screen();
    if (!where)
        return;
    const QRect available = where->availableGeometry();
    const QSize frame = main_->frameGeometry().size();
    const QPoint centred = centredTopLeft(available, frame, infoFrameWidth(), bInfoHidden_);
    main_->move(clampToScreen(available, QRect(centred, frame), infoFrameWidth(), bInfoHidden_));
    dockInfo();
}

bool WindowPair::restoreFromMaximized(void (WindowPair::*act)()) {
    constexpr Qt::WindowStates kFilled = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!(main_->windowState() & kFilled))
        return true;
    filledSize_ = main_->frameGeometry().size();
    main_->setWindowState(main_->windowState() & ~kFilled);
    if (main_->windowState() == Qt::WindowNoState && main_->frameGeometry().size() != filledSize_)
        return true; // restored at once
    // A window manager restores in its own time, and ignores sizes asked of a maximized
    // window: the act waits for the restored size.
    pendingAct_ = act;
    startSettling(kSettleTicksAfterEvent);
    return false;
}

void WindowPair::runPendingAct() {
    if (!pendingAct_ || main_->windowState() != Qt::WindowNoState ||
        main_->frameGeometry().size() == filledSize_)
        return;
    const auto act = std::exchange(pendingAct_, nullptr);
    (this->*act)();
}

void WindowPair::setOuterSize(QSize outer) {
    const QSize frameExtra = main_->frameGeometry().size() - main_->size();
    main_->resize(outer - frameExtra);
}

void WindowPair::toggleEnlarged() {
    if (!restoreFromMaximized(&WindowPair::toggleEnlarged))
        return;
    if (enlarge_.enlarged) {
        setOuterSize(enlarge_.saved);
        enlarge_ = {};
        Command1_->setText(QStringLiteral("↗"));
        Command1_->setToolTip(QStringLiteral("放大窗口"));
    } else {
        enlarge_.saved = main_->frameGeometry().size();
        enlarge_.beforeFrame = main_->frameGeometry().size() == main_->size();
        if (const QScreen* where = main_->screen())
            setOuterSize(enlargedFrameSize(where->availableGeometry().size(), infoFrameWidth(),
                                           bInfoHidden_));
        enlarge_.enlarged = true;
        Command1_->setText(QStringLiteral("↙"));
        Command1_->setToolTip(QStringLiteral("恢复窗口大小"));
    }
    centrePair();
    picMain_->setFocus();
    emit toggled();
}

void WindowPair::toggleInfo() {
    if (!restoreFromMaximized(&WindowPair::toggleInfo))
        return;
    if (!bInfoHidden_) {
        info_->hide();
        bInfoHidden_ = true;
        Command2_->setText(QStringLiteral("→"));
        Command2_->setToolTip(QStringLiteral("显示日程信息"));
    } else {
        info_->show();
        bInfoHidden_ = false;
        Command2_->setText(QStringLiteral("←"));
        Command2_->setToolTip(QStringLiteral("隐藏日程信息"));
    }
    if (mode_ == PairMode::Embedded)
        resizeForPane(bInfoHidden_ ? -paneWidth_ : paneWidth_);
    else if (!bInfoHidden_)
        checkDockingHeldSoon();
    // The mark tells whether the window is shown, whichever control toggled it.
    mnuViewShowInfo_->setChecked(!bInfoHidden_);
    centrePair();
    picMain_->setFocus();
    emit toggled();
}

bool WindowPair::eventFilter(QObject* watched, QEvent* event) {
    if (watched == info_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Show:
            dockInfo();
            break;
        case QEvent::WindowStateChange:
            // Not inside its own state change: once it is over.
            QTimer::singleShot(0, this, &WindowPair::syncInfoVisibility);
            break;
        default:
            break;
        }
        return false;
    }
    // The keyboard focus stays on the grid unless a button is being pressed or was
    // reached by the keyboard (Tab, Shift+Tab) or comes back with its window.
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
            if (!bBtnDown_[i] && !keepsFocus(static_cast<QFocusEvent*>(event)->reason()))
                picMain_->setFocus();
            break;
        default:
            break;
        }
    }
    return false;
}
