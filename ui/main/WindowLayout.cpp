#include "ui/main/WindowLayout.h"

#include <algorithm>

#include <cmath>

int Twips::toPixels(double twips, double dpi) {
    return int(std::lround(twips * dpi / kPerInch));
}

QSize Twips::toPixels(QSize twips, double dpi) {
    return {toPixels(twips.width(), dpi), toPixels(twips.height(), dpi)};
}

QRect Twips::toPixels(QRect twips, double dpi) {
    return {toPixels(twips.x(), dpi), toPixels(twips.y(), dpi), toPixels(twips.width(), dpi),
            toPixels(twips.height(), dpi)};
}

int combo1Left(int clientWidth, const ControlSizes& sizes) {
    return clientWidth - sizes.combo1Width - sizes.margin;
}

int combo1Width(int wanted, int designWidth, int clientWidth, int emblemRight,
                const ControlSizes& sizes) {
    const int room = clientWidth - 3 * sizes.margin - sizes.picToolbarWidth - emblemRight;
    return std::max(designWidth, std::min(wanted, room));
}

int picToolbarLeft(int combo1Left, const ControlSizes& sizes) {
    return combo1Left - sizes.picToolbarWidth - sizes.margin;
}

std::optional<QRect> picMainRect(QSize client, const ControlSizes& sizes) {
    const int height = client.height() - sizes.picMainTop;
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

QRect dockedInfoFrame(const QRect& mainFrame, int infoFrameWidth) {
    return {mainFrame.x() + mainFrame.width(), mainFrame.y(), infoFrameWidth, mainFrame.height()};
}

QPoint centredTopLeft(const QRect& screen, QSize mainFrame, int infoFrameWidth, bool infoHidden) {
    // Single precision, as everywhere in the window arithmetic; pixels are whole only
    // at the very end.
    const float besides = infoHidden ? 0.0f : float(infoFrameWidth);
    const float left = (float(screen.width()) - float(mainFrame.width()) - besides) / 2;
    const float top = (float(screen.height()) - float(mainFrame.height())) / 2;
    return {screen.x() + int(std::lround(left)), screen.y() + int(std::lround(top))};
}

QSize enlargedFrameSize(QSize screen, int infoFrameWidth, bool infoHidden) {
    const float besides = infoHidden ? 0.0f : float(infoFrameWidth);
    const float width = float(screen.width()) / 20 * 17 - besides;
    const float height = float(screen.height()) / 20 * 17;
    return {int(std::lround(width)), int(std::lround(height))};
}

namespace {
// Start of a span of `length` moved into [low, high); the low end wins when it is too long.
int keptInside(int start, int length, int low, int high) {
    if (start + length > high)
        start = high - length;
    return start < low ? low : start;
}
} // namespace

QPoint pairKeptOnScreen(const QRect& available, const QRect& mainFrame, int infoFrameWidth,
                        bool infoHidden) {
    const int pairWidth = mainFrame.width() + (infoHidden ? 0 : infoFrameWidth);
    // A pair too wide starts at the left edge, so the main window is the part kept.
    const int left = keptInside(mainFrame.x(), pairWidth, available.left(), available.right() + 1);
    const int top =
        keptInside(mainFrame.y(), mainFrame.height(), available.top(), available.bottom() + 1);
    return {left, top};
}
