// The main window and the information window placed as one pair: the controls of the
// main window laid out for its size, never smaller than the design, the information
// window docked to its right edge and shown exactly when the main window is normal and
// the user has not hidden it, enlarge (↗), hide and show (←), restoring from maximized
// first, and centring on the screen. The arithmetic is in WindowLayout; this object
// applies it to the windows as their events come. Where the window system cannot place
// windows, the information window is a pane at the main window's right instead, shown and
// hidden the same way.
#pragma once

#include "ui/main/WindowLayout.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <array>
#include <optional>

class QAction;
class QComboBox;
class QMainWindow;
class QPushButton;
class QTimer;
class QWidget;

class WindowPair final : public QObject {
    Q_OBJECT
public:
    // The controls it places, all children of `main` but `info`, a window of its own
    // (docked) or made a pane of the main window's client area (embedded).
    struct Controls {
        QMainWindow* main = nullptr;
        QWidget* info = nullptr;
        QComboBox* Combo1 = nullptr;
        QWidget* picToolbar = nullptr;
        QWidget* picMain = nullptr;
        QWidget* Image1 = nullptr;
        QPushButton* Command1 = nullptr;
        QPushButton* Command2 = nullptr;
        QAction* mnuViewShowInfo = nullptr;
        PairMode mode = PairMode::Docked;
    };
    WindowPair(const Controls& controls, double dpi);

    // The timer that settles the pair for a moment after a move, a resize or a change of
    // state, to catch a frame the window manager reports late; its ticks go to settle().
    QTimer* Timer1() const { return Timer1_; }

    // Sizes the default window for a grid that needs `neededPicture`: the design size,
    // grown just enough where the screen allows. Returns the grid's picture size then.
    QSize sizeForGrid(QSize neededPicture);
    // Before the first showing: the stored visibility of the information window and the
    // design size as the minimum.
    void prepare(bool infoShown);
    // Once the main window is shown: centres the pair and enlarges it when stored so.
    void placeAtStart(bool enlarged);
    // The main window is closing: no more settling.
    void stop();

    void mainResized();
    void mainMoved();
    void mainStateChanged();
    void settle();
    void toggleEnlarged();
    void toggleInfo();
    // Once the font chooser holds its names: as wide as the longest where the row has
    // room, its popup as wide as the longest name.
    void fitFontChooser();

    bool infoHidden() const { return bInfoHidden_; }
    PairMode mode() const { return mode_; }
    bool enlarged() const { return enlarge_.enlarged; }
    // The smallest client size of the main window: its design size (without the pane).
    QSize minimumClientSize() const { return minimumClient_; }

signals:
    // The user enlarged or restored the window, or hid or showed the information window.
    void toggled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startSettling(int ticks);
    void layoutControls();
    void enforceMinimumSize();
    void placePicToolbar();
    void sizePicMain();
    void dockInfo();
    void placePane();
    // The pane's width while it is shown, else 0; always 0 when docked.
    int shownPaneWidth() const;
    // The least client size now: the design size, the pane beside it when shown.
    QSize leastClientSize() const;
    void fitPaneToScreen();
    void resizeForPane(int change);
    // A window manager that places windows itself and ignores the program's moves (weston's
    // for XWayland) would part the pair and let one cover the other: once the windows have
    // settled, an information window still not where it was put makes the pair one window.
    void checkDockingHeldSoon();
    void checkDockingHeld();
    void embedInfo();
    QRect dockedInfoTarget() const;
    void syncInfoVisibility();
    void centrePair();
    // "↗" and "←" act on the normal window: from a maximized one they restore it first.
    // True when the window is normal now; otherwise `act` runs once it is restored.
    bool restoreFromMaximized(void (WindowPair::*act)());
    void runPendingAct();
    void setOuterSize(QSize outer);
    int infoFrameWidth() const;
    int infoDesignWidth() const;
    int px(int twips) const;

    QMainWindow* main_;
    QPointer<QWidget> info_;
    QComboBox* Combo1_;
    QWidget* picToolbar_;
    QWidget* picMain_;
    QWidget* Image1_;
    QPushButton* Command1_;
    QPushButton* Command2_;
    QAction* mnuViewShowInfo_;
    QTimer* Timer1_;
    double dpi_;
    PairMode mode_;
    int paneWidth_ = 0;     // embedded: the pane's width, narrower on a small screen
    int dockingChecks_ = 0; // checks left before a refused docking makes a pane
    bool dockingCheckPending_ = false;
    std::optional<QPoint> refusedAt_; // where the server kept it at the last look

    bool bInfoHidden_ = false;
    std::array<bool, 2> bBtnDown_{false, false};
    struct {
        bool enlarged = false;
        QSize saved; // outer size before enlarging
        // Enlarged before the window manager told the frame (a stored state at start-up):
        // both sizes are set again once the frame is known.
        bool beforeFrame = false;
    } enlarge_;
    QSize minimumClient_;
    QSize designClient_; // the design size, the smallest the window may take
    // The pair is centred again once the window manager has told the frame size (X11
    // tells it only after the window is mapped, late on a busy machine): the move that
    // framing makes starts the settling that finds it.
    bool centreWhenFramed_ = false;
    // Ticks the settle timer still runs; it stops itself after them.
    int settleTicks_ = 0;
    void (WindowPair::*pendingAct_)() = nullptr; // waits for the window to be restored
    QSize filledSize_;                           // its outer size while maximized
};
