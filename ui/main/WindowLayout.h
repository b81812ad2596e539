// Layout arithmetic of the two windows: where the controls of frmMain go, how much the
// default window grows for its grid, where frmInfo docks, how the pair is centred and
// kept on the screen and how large "enlarge" makes the main window. Plain functions of
// sizes; WindowPair applies the results.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringView>
#include <optional>

// How the pair runs: two windows, the information window docked beside the main one where
// the window system lets a program place its windows (X11, Windows); one window, the
// information window a pane at the main window's right, where it does not (native
// Wayland), so the two can never part or cover each other.
enum class PairMode { Docked, Embedded };
PairMode pairModeFor(QStringView platformName);

// The information pane inside the main window, `available` pixels wide at most: at its
// own width `pane` where that fits beside the grid's design width; narrower, down to
// `minimumPane`, where it does not; below that the grid's least width gives way too, so
// the window stays inside the screen's available area.
struct EmbeddedWidths {
    int pane = 0;
    int gridMinimum = 0;
};
EmbeddedWidths embeddedWidths(int available, int designGrid, int pane, int minimumPane);

// Where the layout puts the controls of frmMain for a client area, all in pixels.
struct ControlSizes {
    int margin = 0;
    int combo1Width = 0;
    int picToolbarWidth = 0;
    int picMainTop = 0;
    int command1Width = 0;
    int command2Width = 0;
};

int combo1Left(int clientWidth, const ControlSizes& sizes);
// Width of Combo1 that shows a name needing `wanted` pixels whole: at least its design
// width, and only so wide that the toolbar left of it stays right of the emblem (whose
// right edge is `emblemRight`), with the margins between them.
int combo1Width(int wanted, int designWidth, int clientWidth, int emblemRight,
                const ControlSizes& sizes);
int picToolbarLeft(int combo1Left, const ControlSizes& sizes);
// picMain fills the client area below its top; nothing when that leaves no room (the
// layout then keeps its old size).
std::optional<QRect> picMainRect(QSize client, const ControlSizes& sizes);
QPoint command1Pos(int clientWidth, const ControlSizes& sizes);
QPoint command2Pos(int clientWidth, const ControlSizes& sizes);

// How much the default window grows beyond its design client size `designClient` for a
// grid that `wanted` more pixels: never so much that the window, with the information
// window of width `infoWidth` beside it and room for the frames, leaves `room` (the
// screen's available size).
QSize gridGrowthOnScreen(QSize wanted, QSize room, int infoWidth, QSize designClient);

// Outer rectangle of frmInfo docked at the right edge of the main window's outer
// rectangle: same top and height, its own width.
QRect dockedInfoFrame(const QRect& mainFrame, int infoFrameWidth);

// Outer rectangle of frmInfo beside a main window that lies inside the screen's available
// area: docked at its own width where that fits; docked and narrower, down to
// `minimumWidth`, where less room is left right of the main window; where not even that
// is left, at the right edge of the area over the main window's right part, since the
// pair cannot fit side by side and the main window is kept whole. Same top and height as
// the main window. A main window reaching out of the area (the user dragged it there)
// keeps frmInfo docked at its own width.
QRect infoFrameOnScreen(const QRect& available, const QRect& mainFrame, int infoFrameWidth,
                        int minimumWidth);

// frmInfo is shown exactly when the main window is in its normal state (neither
// minimized nor, where a window manager allows it, maximized) and the user has not
// hidden it.
inline bool infoShouldBeVisible(bool mainNormal, bool infoHidden) {
    return mainNormal && !infoHidden;
}

// Top-left of the main window's outer rectangle that centres it together with the
// information window (or alone when that is hidden) on the screen.
QPoint centredTopLeft(const QRect& screen, QSize mainFrame, int infoFrameWidth, bool infoHidden);

// Outer size of the enlarged main window: the pair spans 17/20 of the screen width and
// the main window 17/20 of its height.
QSize enlargedFrameSize(QSize screen, int infoFrameWidth, bool infoHidden);

// Top-left of the main window's outer rectangle moved just enough to keep the pair
// inside the screen's available area. When both do not fit the main window wins: it is
// kept whole at the left or top edge, and infoFrameOnScreen finds the information
// window a place.
QPoint clampToScreen(const QRect& available, const QRect& mainFrame, int infoFrameWidth,
                     bool infoHidden);

// Size of a dialog that asks for `wanted` on a screen whose available area is `available`,
// with `frame` the window manager's frame around it: as asked where it fits, else as
// large as the area holds with its frame, never below `least` unless the area is smaller.
QSize dialogSizeOnScreen(QSize wanted, QSize least, QSize available, QMargins frame);

// Where the font box and the grid go for a box that needs `height` pixels: the design's
// places where the design's box is tall enough; a taller box grows about its design centre,
// rising at most by the design's gap between it and the grid, and the grid starts lower
// by what is left, a pixel clear of it.
struct FontBoxPlace {
    QRect box;
    int gridTop = 0;
};
FontBoxPlace fontBoxPlace(const QRect& designBox, int designGridTop, int height);

// Client height, in Qt's pixels, of an information window docked as tall as the main
// window, from both windows' frames and the main client's height in the screen's own
// pixels (their frames differ: a utility window may have no bottom handle) at `ratio`
// screen pixels per Qt pixel. At a fractional ratio Qt's rounded frames lose a pixel that
// this keeps.
int dockedInfoClientHeight(int mainClientHeight, const QMargins& mainFrame,
                           const QMargins& infoFrame, double ratio);
