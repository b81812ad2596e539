// The design measures windows and controls in 1/1440 inch ("twips"); both windows turn
// them into pixels with this one rule. Header only, so the information window's library
// can use it without the main window's.
#pragma once

#include <QRect>
#include <QSize>

#include <cmath>

namespace Twips {
constexpr double kPerInch = 1440;

// Pixels for a length in twips at the given logical DPI, to the nearest pixel.
inline int toPixels(double twips, double dpi) {
    return int(std::lround(twips * dpi / kPerInch));
}
inline QSize toPixels(QSize twips, double dpi) {
    return {toPixels(twips.width(), dpi), toPixels(twips.height(), dpi)};
}
inline QRect toPixels(QRect twips, double dpi) {
    return {toPixels(twips.x(), dpi), toPixels(twips.y(), dpi), toPixels(twips.width(), dpi),
            toPixels(twips.height(), dpi)};
}
} // namespace Twips
