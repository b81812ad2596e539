/*
 * Computes where the two windows and their controls go, from sizes and rectangles alone: nothing
 * here keeps state or touches a widget. WindowPair feeds in measured geometry and applies the
 * results, and some results feed the next call. Combo1's left edge gives the toolbar's place, and
 * the centred position passes through clampToScreen before infoFrameOnScreen docks the information
 * window against the moved main window. Far edges are mostly written as x plus width, because
 * QRect's right() and bottom() name the last pixel inside.
 */
#include "ui/main/WindowLayout.h"

#include <algorithm>

#include <cmath>

PairMode pairModeFor(QStringView platformName) {
    // Qt's Wayland plugins are "wayland", "wayland-egl" and the like.
    return platformName.startsWith(u"wayland", Qt::CaseInsensitive) ? PairMode::Embedded
                                                                    : PairMode::Docked;
}

// With a grid of 600, a pane of 240 and a minimum of 160, 800 available gives {200, 600}; 700
// leaves only 100 beside the grid, so the pane stops at 160 and the grid gives way to 540.
EmbeddedWidths embeddedWidths(int available, int designGrid, int pane, int minimumPane) {
    const int room = available - designGrid;
    if (room >= pane)
        return {pane, designGrid};
    if (room >= minimumPane)
        return {room, designGrid};
    return {minimumPane, std::max(0, available - minimumPane)};
}

int combo1Left(int clientWidth, const ControlSizes& sizes) {
    return clientWidth - sizes.combo1Width - sizes.margin;
}

int combo1Width(int wanted, int designWidth, int clientWidth, int emblemRight,
                const ControlSizes& sizes) {
    // The three margins lie right of Combo1, between it and the toolbar, and between the toolbar
    // and the emblem.
    const int room = clientWidth - 3 * sizes.margin - sizes.picToolbarWidth - emblemRight;
    return std::max(designWidth, std::min(wanted, room));
}

// Takes Combo1's final left edge, so Combo1 must be moved before the toolbar.
int picToolbarLeft(int combo1Left, const ControlSizes& sizes) {
    return combo1Left - sizes.picToolbarWidth - sizes.margin;
}

std::optional<QRect> picMainRect(QSize client, const ControlSizes& sizes) {
    const int height = client.height() - sizes.picMainTop;
    // A height or width of exactly zero still gives a rectangle; only a negative one gives none.
    if (height < 0 || client.width() < 0)
        return std::nullopt;
    return QRect(0, sizes.picMainTop, client.width(), height);
}

QPoint command1Pos(int clientWidth, const ControlSizes& sizes) {
    return {clientWidth - sizes.command1Width - sizes.command2Width, 0};
}

QPoint command2Pos(int clientWidth, const ControlSizes& sizes) {
    return {clientWidth - sizes.command2Width, 0};
}

QSize gridGrowthOnScreen(QSize wanted, QSize room, int infoWidth, QSize designClient) {
    // Room for the frames: a border each side and the caption with the bottom edge.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 64;
    // The lower bound of zero matters on a screen smaller than the design: a negative limit would
    // shrink the window below its design size.
    const QSize most(std::max(0, room.width() - infoWidth - kFrameWidth - designClient.width()),
                     std::max(0, room.height() - kFrameHeight - designClient.height()));
    return wanted.expandedTo({0, 0}).boundedTo(most);
}

QRect dockedInfoFrame(const QRect& mainFrame, int infoFrameWidth) {
    return {mainFrame.x() + mainFrame.width(), mainFrame.y(), infoFrameWidth, mainFrame.height()};
}

QRect infoFrameOnScreen(const QRect& available, const QRect& mainFrame, int infoFrameWidth,
                        int minimumWidth) {
    const QRect docked = dockedInfoFrame(mainFrame, infoFrameWidth);
    const int areaEnd = available.x() + available.width();
    // Only horizontal overreach of the main window counts here.
    if (docked.x() + docked.width() <= areaEnd || mainFrame.x() < available.x() ||
        mainFrame.x() + mainFrame.width() > areaEnd)
        return docked;
    // In an area 0 to 1000 with widths 300 and 200 at least, a main window spanning 100 to 800
    // leaves 200, which is used. One reaching 850 leaves 150, so the frame goes to x 700 at full
    // width and covers the last 150 pixels.
    const int room = areaEnd - docked.x();
    if (room >= minimumWidth)
        return {docked.x(), docked.y(), room, docked.height()};
    const int width = std::min(infoFrameWidth, available.width());
    return {areaEnd - width, docked.y(), width, docked.height()};
}

QPoint centredTopLeft(const QRect& screen, QSize mainFrame, int infoFrameWidth, bool infoHidden) {
    // Single precision, as everywhere in the window arithmetic; pixels are whole only
    // at the very end.
    const float besides = infoHidden ? 0.0f : float(infoFrameWidth);
    const float left = (float(screen.width()) - float(mainFrame.width()) - besides) / 2;
    const float top = (float(screen.height()) - float(mainFrame.height())) / 2;
    return {screen.x() + int(std::lround(left)), screen.y() + int(std::lround(top))};
}

// For 1920 by 1080 and an information frame of 300 this gives 1332 by 918; hidden, the width is
// 1632.
QSize enlargedFrameSize(QSize screen, int infoFrameWidth, bool infoHidden) {
    const float besides = infoHidden ? 0.0f : float(infoFrameWidth);
    const float width = float(screen.width()) / 20 * 17 - besides;
    const float height = float(screen.height()) / 20 * 17;
    return {int(std::lround(width)), int(std::lround(height))};
}

namespace {
// Start of a span of `length` moved into [low, high); the low end wins when it is too long.
int clampSpan(int start, int length, int low, int high) {
    // The high end is tested first so that the low end has the last word: a length of 1200 from 50
    // in [0, 1000) moves to -200, then to 0.
    if (start + length > high)
        start = high - length;
    return start < low ? low : start;
}
} // namespace

QPoint clampToScreen(const QRect& available, const QRect& mainFrame, int infoFrameWidth,
                     bool infoHidden) {
    const int pairWidth = mainFrame.width() + (infoHidden ? 0 : infoFrameWidth);
    // A pair too wide starts at the left edge, so the main window is the part kept.
    const int left = clampSpan(mainFrame.x(), pairWidth, available.left(), available.right() + 1);
    const int top =
        clampSpan(mainFrame.y(), mainFrame.height(), available.top(), available.bottom() + 1);
    return {left, top};
}

QSize dialogSizeOnScreen(QSize wanted, QSize least, QSize available, QMargins frame) {
    const QSize room(std::max(0, available.width() - frame.left() - frame.right()),
                     std::max(0, available.height() - frame.top() - frame.bottom()));
    // Cutting to the room comes last, so it overrides `least`.
    return wanted.expandedTo(least).boundedTo(room);
}

FontBoxPlace fontBoxPlace(const QRect& designBox, int designGridTop, int height) {
    if (height <= designBox.height())
        return {designBox, designGridTop};
    // A box at top 10, 20 high, ends at row 29; with the grid at 36 the gap is 6. Height 30 rises
    // 5 and leaves the grid alone; height 40 rises only 6, ends at row 43 and pushes the grid to
    // 45.
    const int gap = std::max(0, designGridTop - designBox.bottom() - 1);
    const int rise = std::min((height - designBox.height()) / 2, gap);
    const QRect box(designBox.left(), designBox.top() - rise, designBox.width(), height);
    return {box, std::max(designGridTop, box.bottom() + 2)};
}

int dockedInfoClientHeight(int mainClientHeight, const QMargins& mainFrame,
                           const QMargins& infoFrame, double ratio) {
    // The division by `ratio` comes last, so rounding happens once: 900 with frames 45 and 6 is
    // 951 outside, less 45 is 906, and at 1.5 gives 604.
    const int outer = mainClientHeight + mainFrame.top() + mainFrame.bottom();
    return int(std::lround((outer - infoFrame.top() - infoFrame.bottom()) / ratio));
}
