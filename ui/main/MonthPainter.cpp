/*
 * Paints a finished month plan as plain fills and text, and picks the light or dark colours from a
 * palette. paintMonth works in layers, later ones covering earlier: background, header band and
 * rule, then cell by cell the selection, today's frame, text and marks, and last the grid lines
 * and weekday names. Positions and elided texts are taken from the plan as they stand, so it must
 * be laid out beforehand. Nothing is remembered between calls.
 */
#include "MonthPainter.h"

#include "MonthPlan.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Qt's raster engine hands a fill of more than about 96 rows to its thread pool, which
// starts threads for it on every key; bands of 64 rows are filled on this thread, faster.
void fillInBands(QPainter& painter, const QRect& rect, const QColor& colour) {
    constexpr int kBand = 64;
    // QRect's bottom is inclusive, hence the + 1: 150 rows are filled as 64, 64 and 22. An empty
    // rectangle has its bottom above its top and fills nothing.
    for (int top = rect.top(); top <= rect.bottom(); top += kBand)
        painter.fillRect(
            QRect(rect.left(), top, rect.width(), std::min(kBand, rect.bottom() - top + 1)),
            colour);
}

// The lower right half of the square, row by row, so its edge stays crisp at any scale.
void fillCornerTriangle(QPainter& painter, const QRect& square, const QColor& colour) {
    const int side = square.width();
    for (int row = 0; row < side; ++row)
        painter.fillRect(QRect(square.right() - row, square.top() + row, row + 1, 1), colour);
}

} // namespace

QColor GridColourSet::dayText(DayTone tone) const {
    switch (tone) {
    case DayTone::Sunday:
        return sundayText;
    case DayTone::Saturday:
        return saturdayText;
    case DayTone::Today:
        return todayText;
    case DayTone::DayOff:
        return dayOffText;
    case DayTone::Weekday:
        break;
    }
    return weekdayText;
}

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

const GridColourSet& gridColoursFor(const QPalette& palette) {
    return isDarkPalette(palette) ? GridColours::dark : GridColours::light;
}

QString errorStyleSheet(const QPalette& palette) {
    // The colour is written into the text, as #b00020 for the light set, so a palette change needs
    // a new style sheet.
    return QStringLiteral("QLabel { color: %1; }").arg(gridColoursFor(palette).errorText.name());
}

QString warningStyleSheet(const QPalette& palette) {
    const GridColourSet& colours = gridColoursFor(palette);
    return QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; "
                          "padding: 4px; }")
        .arg(colours.warningText.name(), colours.warningBackground.name(),
             colours.warningBorder.name());
}

void paintMonth(QPainter& painter, const MonthPlan& plan, const QRegion& area,
                const GridColourSet& colours) {
    const GridGeometry& g = plan.geometry;
    const int right = int(std::ceil(g.SW));
    const int bottom = int(std::ceil(g.SH));
    const QRect picture(0, 0, right, bottom);
    // An empty area stands for the whole picture here, while changedArea returns an empty region
    // for no change: a caller with nothing changed must skip the call, or the whole month is
    // drawn.
    const auto wanted = [&area](const QRect& rect) {
        return area.isEmpty() || area.intersects(rect);
    };
    // The background only under the area: a key changes a cell or two, not the picture.
    const QRegion under = area.isEmpty() ? QRegion(picture) : area.intersected(picture);
    for (const QRect& part : under)
        fillInBands(painter, part, colours.background);
    // With H = 16 the band fills rows 0 to 19 and the rule lies on row 21, leaving row 20 in the
    // background colour.
    const QRect headerBand(0, 0, right, int(g.H) + 4);
    const bool header = wanted(headerBand);
    if (header)
        fillInBands(painter, headerBand, colours.headerBand);
    painter.fillRect(QRect(0, g.rowLine(0), right, 1), colours.gridLine);

    for (const DayCell& cell : plan.cells) {
        // A cell that touches the area is drawn whole, though the background was refilled only
        // under the area. Areas made of whole cell rectangles, as changedArea returns, keep
        // smoothed text from being drawn over itself.
        if (!wanted(cell.rect))
            continue;
        if (cell.bold && cell.rect.isValid())
            fillInBands(painter, cell.rect, colours.selectedBackground);
        // The frame takes 4 pixels of each dimension, so a smaller cell would have no inside left.
        if (cell.today && cell.rect.width() > 4 && cell.rect.height() > 4) {
            const QRect& r = cell.rect; // a frame two pixels wide
            painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), colours.todayFrame);
            painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2),
                             colours.todayFrame);
            fillInBands(painter, QRect(r.left(), r.top(), 2, r.height()), colours.todayFrame);
            fillInBands(painter, QRect(r.right() - 1, r.top(), 2, r.height()),
                        colours.todayFrame);
        }
        painter.setFont(cell.bold ? plan.boldFont : plan.font);
        painter.setPen(colours.dayText(cell.tone));
        for (const DrawnLine& line : cell.drawn)
            painter.drawText(QPoint(line.rect.left(), line.baseline), line.text);
        if (!cell.markRect.isEmpty()) {
            painter.setFont(plan.markFont);
            painter.setPen(cell.mark == DayMark::Off ? colours.offMark
                                                     : colours.workMark);
            painter.drawText(QPoint(cell.markRect.left(), cell.markBaseline), markText(cell.mark));
        }
        if (!cell.agendaMark.isEmpty())
            fillCornerTriangle(painter, cell.agendaMark, colours.agendaMark);
    }

    // Drawn whatever the area, because the background and header fills above may have wiped parts
    // of them.
    for (int k = 1; k <= 7; ++k)
        fillInBands(painter, QRect(g.columnLine(k), 0, 1, bottom), colours.gridLine);
    for (int k = 1; k <= 6; ++k)
        painter.fillRect(QRect(0, g.rowLine(k), right, 1), colours.gridLine);

    // The names are drawn again only when the band was refilled; over their old pixels, smoothed
    // edges would grow heavier.
    if (!header)
        return;
    painter.setFont(plan.font);
    painter.setPen(colours.headerText);
    for (const DrawnLine& name : plan.header)
        painter.drawText(QPoint(name.rect.left(), name.baseline), name.text);
}
