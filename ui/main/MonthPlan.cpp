/*
 * Works out where the parts of a month grid go, so that painting and mouse hits can follow the
 * same plan. planMonth derives the geometry from the picture size and the font's height, fills the
 * cells from the model's facts, and has CellLayouts elide the names and place the texts. A
 * CellLayouts passed in again carries the last layout over, so unchanged cells are not measured
 * anew. changedArea compares two finished plans, and hitTestPlan and cellAt read one. The font is
 * chosen beforehand; fittedGridFont finds one that suits the picture.
 */
#include "MonthPlan.h"

#include "ui/model/LocaleNames.h"
#include "ui/model/MonthModel.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Nearest integer, halves to even (the default floating-point rounding mode).
int16_t roundToInt16(float value) {
    const double rounded = std::nearbyint(double(value));
    // Written as a negation so that NaN, which fails every comparison, also takes this branch.
    // Values outside the range are clamped (40000 becomes 32767), as converting them directly
    // would be undefined.
    if (!(rounded >= std::numeric_limits<int16_t>::min()))
        return std::numeric_limits<int16_t>::min();
    if (rounded > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(rounded);
}

// Nearest 32-bit integer, halves to even; nothing when the value does not fit.
std::optional<int32_t> roundToInt32(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int32_t>::min() &&
          rounded <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

} // namespace

QPoint GridGeometry::cellOrigin(int column, int row) const {
    // One pixel past the left edge and the header rule: with H = 16 the rule is on row 21 and row
    // 0 starts at 22.
    return {roundToInt16(float(column) * cellWidth() + 1),
            roundToInt16(H + 6 + float(row) * cellHeight())};
}

int GridGeometry::columnLine(int k) const {
    if (k <= 0)
        return 0;
    // Rounded from the exact multiple, not summed from rounded widths, so errors don't add up: a
    // cell width of 71.43 gives lines at 71, 143, 214 and 286. A value that doesn't fit 32 bits
    // gives 0.
    return roundToInt32(double(k) * double(cellWidth())).value_or(0);
}

int GridGeometry::rowLine(int k) const {
    if (k <= 0)
        return roundToInt32(double(H) + 5).value_or(0);
    // Counted from H + 4, while the rule is at H + 5, so row 0 is a pixel shorter than the rest:
    // with H = 16 and cells of 50 the lines are at 21, 70 and 120, leaving 48 rows, then 49.
    return roundToInt32(double(H) + 4 + double(k) * double(cellHeight())).value_or(0);
}

QRect GridGeometry::cellRect(int column, int row) const {
    // Both corners are inclusive, so the lines themselves stay out: lines at 71 and 143 give
    // pixels 72 to 142.
    return QRect(QPoint(columnLine(column) + 1, rowLine(row) + 1),
                 QPoint(columnLine(column + 1) - 1, rowLine(row + 1) - 1));
}

QRect agendaMarkRect(const QRect& rect, const QFontMetrics& text) {
    // Two pixels in, clear of today's frame.
    constexpr int kInset = 2;
    // Two fifths of the text height, at least 5 pixels: a height of 20 gives 8. Where the square
    // doesn't fit, the empty result makes paintMonth leave it out.
    const int side = std::max(5, text.height() * 2 / 5);
    const QRect corner(rect.right() - kInset - side + 1, rect.bottom() - kInset - side + 1, side,
                       side);
    return rect.contains(corner) ? corner : QRect();
}

void layoutCell(DayCell& cell, const QFontMetrics& text, const QFontMetrics& mark) {
    // Old results go first, so a cell too small for its padding returns with nothing to draw.
    cell.drawn.clear();
    cell.markRect = QRect();
    const QRect area = cell.rect.adjusted(CellPadding::left, CellPadding::top, -CellPadding::right,
                                          -CellPadding::bottom);
    if (area.width() <= 0 || area.height() <= 0)
        return;

    // The mark takes the upper right corner only where it fits whole.
    if (cell.mark != DayMark::None) {
        const int width = mark.horizontalAdvance(markText(cell.mark));
        const QRect corner(area.right() - width + 1, area.top(), width, mark.height());
        if (area.contains(corner)) {
            cell.markRect = corner;
            cell.markBaseline = corner.top() + mark.ascent();
        }
    }

    const int height = text.height();
    for (int i = 0; i < cell.lines.size(); ++i) {
        // Lines advance by the line spacing, but the last one needs room for its height alone.
        // With height 16, spacing 18 and 45 rows, lines start at 0 and 18; a third would end at
        // row 51, past row 44, and is dropped.
        const int top = area.top() + i * text.lineSpacing();
        if (top + height - 1 > area.bottom())
            break;
        int width = area.width();
        // Tested by overlapping rows, not by line number, so a second line that reaches the mark's
        // rows is narrowed too.
        const bool besideMark = !cell.markRect.isEmpty() && top <= cell.markRect.bottom() &&
                                top + height - 1 >= cell.markRect.top();
        if (besideMark)
            width = cell.markRect.left() - CellPadding::markGap - area.left();
        const QString shown = text.elidedText(cell.lines[i], Qt::ElideRight, width);
        if (shown.isEmpty())
            break; // the lines drawn stay the most important ones
        cell.drawn.push_back({shown, QRect(area.left(), top, width, height), top + text.ascent()});
    }
}

double gridFontGrowth(QSizeF picture, QSizeF defaultPicture) {
    if (defaultPicture.width() <= 0 || defaultPicture.height() <= 0)
        return 1;
    // The smaller ratio keeps the text within both dimensions: 1600 by 900 against 800 by 600
    // gives 2 and 1.5, so 1.5.
    const double ratio = std::min(picture.width() / defaultPicture.width(),
                                  picture.height() / defaultPicture.height());
    if (!(ratio > 1))
        return 1;
    return std::min(ratio, kMaxFontGrowth);
}

QFont grownFont(const QFont& base, double growth) {
    QFont font = base;
    if (growth == 1)
        return font;
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead,
    // rounded and kept at 1 or more: 13 pixels at 1.5 become 20.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * growth);
    else if (base.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(base.pixelSize() * growth))));
    return font;
}

QFont markFont(const QFont& gridFont) {
    QFont font = grownFont(gridFont, 0.85);
    font.setBold(false);
    return font;
}

QSize minimumGridPicture(const QFont& font, const QPaintDevice* device, int lines) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics regular(font, device);
    // Both weights are measured because any day may become the selected, bold one; the font then
    // needn't change as the selection moves.
    const QFontMetrics heavy(bold, device);
    const QFontMetrics marks(markFont(font), device);
    const int spacing = std::max(regular.lineSpacing(), heavy.lineSpacing());
    const int height = std::max(regular.height(), heavy.height());
    // Each cell loses a pixel to its grid line and may lose one more to rounding.
    const int cellHeight =
        CellPadding::top + (lines - 1) * spacing + height + CellPadding::bottom + 2;
    const int firstLine = heavy.horizontalAdvance(QStringLiteral("28 闰冬月"));
    const int cellWidth = CellPadding::left + firstLine + CellPadding::markGap +
                          marks.horizontalAdvance(QStringLiteral("休")) + CellPadding::right + 2;
    // The reverse of the grid's geometry: the header takes the font height plus 4, and six rows
    // share the rest. With height 16, spacing 18, three lines and paddings of 3 and 1, a cell
    // needs 58 rows and the picture 368.
    return {7 * cellWidth, regular.height() + 4 + 6 * cellHeight};
}

QFont fittedGridFont(const QFont& base, QSizeF picture, QSizeF defaultPicture,
                     const QPaintDevice* device) {
    double growth = gridFontGrowth(picture, defaultPicture);
    const QSize room = picture.toSize();
    // Growth falls in steps of 0.05 until three lines fit. The clamp makes it land on exactly 1,
    // which ends the loop with the base font still to be judged below.
    while (growth > 1) {
        const QFont font = grownFont(base, growth);
        const QSize needed = minimumGridPicture(font, device);
        if (needed.width() <= room.width() && needed.height() <= room.height())
            return font;
        growth = std::max(1.0, growth - 0.05);
    }
    // A picture too short for two whole lines (a small screen at a large scale) takes a
    // smaller font, so every cell keeps its day and its first fact.
    QFont font = base;
    // The condition judges the font of the step before, starting with the base font itself. Each
    // font is scaled from the base, so the factors don't multiply. At the lower limit the last
    // font is kept even if two lines still don't fit.
    for (double shrink = 0.95;
         shrink >= kMinFontShrink && minimumGridPicture(font, device, 2).height() > room.height();
         shrink -= 0.05)
        font = grownFont(base, shrink);
    return font;
}

void CellLayouts::elideHeader(MonthPlan& plan, const QPaintDevice* device) {
    // The same names in the same boxes and font keep the texts they were elided to.
    const bool same = headerFont_ == plan.font && headerDevice_ == device &&
                      std::equal(plan.header.begin(), plan.header.end(), headerNames_.begin(),
                                 headerNames_.end(),
                                 [](const DrawnLine& line, const DrawnLine& before) {
                                     // The baseline needs no test: planMonth takes it from the
                                     // font's metrics, and the font and device already match.
                                     return line.text == before.text && line.rect == before.rect;
                                 });
    if (same) {
        plan.header = headerShown_;
        return;
    }
    // Kept before the loop shortens the texts. The next plan arrives with full names, which would
    // not match shortened ones.
    headerNames_ = plan.header;
    const QFontMetrics regular(plan.font, device);
    for (DrawnLine& name : plan.header)
        name.text = regular.elidedText(name.text, Qt::ElideRight, name.rect.width());
    headerShown_ = plan.header;
    headerFont_ = plan.font;
    headerDevice_ = device;
}

void CellLayouts::layout(MonthPlan& plan, const QPaintDevice* device) {
    const QFontMetrics regular(plan.font, device);
    const QFontMetrics bold(plan.boldFont, device);
    const QFontMetrics marks(plan.markFont, device);
    // The cells' rectangles hold the geometry; the fonts and the device the metrics.
    const bool sameMeasures = font_ == plan.font && device_ == device;
    for (DayCell& cell : plan.cells) {
        // at(): the layouts share their cells with the plan shown; no copy is wanted.
        const DayCell* before =
            sameMeasures && cell.day <= laidOut_.size() ? &laidOut_.at(cell.day - 1) : nullptr;
        // Cells are matched by day number, also across months, since these four and the measures
        // decide the layout. After a 30-day month, day 31 has no predecessor and is measured.
        if (before && before->rect == cell.rect && before->bold == cell.bold &&
            before->mark == cell.mark && before->lines == cell.lines) {
            // Only the layout is taken over; the tone, today's frame and the agenda mark stay
            // those of the new plan.
            cell.drawn = before->drawn;
            cell.markRect = before->markRect;
            cell.markBaseline = before->markBaseline;
        } else {
            layoutCell(cell, cell.bold ? bold : regular, marks);
        }
    }
    // Comparing the plain font alone is enough because planMonth derives the bold and mark fonts
    // from it. A plan with fonts chosen otherwise would wrongly reuse old layouts.
    font_ = plan.font;
    device_ = device;
    laidOut_ = plan.cells;
}

MonthPlan planMonth(const MonthModel& model, QSizeF picture, const QFont& font,
                    const QPaintDevice* device, CellLayouts* layouts) {
    MonthPlan plan;
    plan.font = font;
    plan.boldFont = font;
    plan.boldFont.setBold(true);
    plan.markFont = markFont(font);
    const QFontMetrics regular(plan.font, device);
    plan.geometry = {float(picture.width()), float(picture.height()), float(regular.height())};
    const GridGeometry& g = plan.geometry;

    for (int k = 1; k <= 7; ++k) {
        const int left = g.columnLine(k - 1) + 3;
        // Lines at 0 and 71 give a box from 3 to 69, clear of both. In a very narrow picture the
        // width stops at 0 instead of going negative.
        const int width = std::max(0, g.columnLine(k) - 1 - left);
        plan.header.push_back({LocaleNames::weekdayName(k), QRect(left, 3, width, regular.height()),
                               3 + regular.ascent()});
    }
    if (layouts) {
        layouts->elideHeader(plan, device);
    } else {
        CellLayouts fresh;
        fresh.elideHeader(plan, device);
    }

    plan.firstColumn = model.firstColumn();
    // Read once for the whole loop, so midnight passing during it cannot give cells different
    // ideas of today.
    const QDate today = model.today();
    const int dayCount = model.dayCount();
    plan.cells.reserve(dayCount);
    for (int day = 1; day <= dayCount; ++day) {
        DayFacts facts = model.dayFacts(day, today, MonthModel::EventLines::MarkOnly);
        DayCell cell;
        cell.day = day;
        cell.cell = model.cellForDate(QDate(model.year(), model.month(), day));
        cell.column = cell.cell % MonthModel::kColumns;
        cell.row = cell.cell / MonthModel::kColumns;
        cell.origin = g.cellOrigin(cell.column, cell.row);
        cell.rect = g.cellRect(cell.column, cell.row);
        cell.tone = facts.tone;
        cell.bold = day == model.selectedDay();
        cell.today = facts.today;
        cell.lines = std::move(facts.lines);
        cell.mark = facts.mark;
        if (facts.events)
            cell.agendaMark = agendaMarkRect(cell.rect, regular);
        // Cells must be added in day order without gaps: layout finds a day at day - 1, and cellAt
        // counts from the first column.
        plan.cells.push_back(std::move(cell));
    }
    // Comes last, as it needs the rectangle, weight, mark and lines set above. Without a kept
    // CellLayouts, a temporary one measures everything.
    if (layouts) {
        layouts->layout(plan, device);
    } else {
        CellLayouts fresh;
        fresh.layout(plan, device);
    }
    return plan;
}

namespace {

bool sameLines(const QVector<DrawnLine>& a, const QVector<DrawnLine>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const DrawnLine& x, const DrawnLine& y) {
                          return x.text == y.text && x.rect == y.rect && x.baseline == y.baseline;
                      });
}

// Whether two cells are drawn alike; the facts behind them (tooltip, lines cut) are not drawn.
bool drawnAlike(const DayCell& a, const DayCell& b) {
    // The mark is compared as well as its place, since two different marks can fill the same
    // rectangle.
    return a.rect == b.rect && a.tone == b.tone && a.bold == b.bold && a.today == b.today &&
           sameLines(a.drawn, b.drawn) && a.mark == b.mark && a.markRect == b.markRect &&
           a.markBaseline == b.markBaseline && a.agendaMark == b.agendaMark;
}

} // namespace

QRegion changedArea(const MonthPlan& before, const MonthPlan& after) {
    const GridGeometry& a = before.geometry;
    const GridGeometry& b = after.geometry;
    const QRect picture(0, 0, int(std::ceil(b.SW)), int(std::ceil(b.SH)));
    // A change here can move or restyle the whole grid. Equal cell counts also keep the indexing
    // of before.cells below in range. Two months with the same first column and length go on to be
    // compared cell by cell.
    if (a.SW != b.SW || a.SH != b.SH || a.H != b.H || before.font != after.font ||
        before.boldFont != after.boldFont || before.markFont != after.markFont ||
        before.firstColumn != after.firstColumn || before.cells.size() != after.cells.size() ||
        !sameLines(before.header, after.header))
        return picture;
    QRegion changed;
    for (qsizetype i = 0; i < after.cells.size(); ++i)
        if (!drawnAlike(before.cells[i], after.cells[i]))
            changed += after.cells[i].rect;
    return changed;
}

GridHit hitTestPlan(const MonthPlan& plan, QPointF point) {
    const GridGeometry& g = plan.geometry;
    // The header zone includes the rule: with H = 16, points above y = 22 belong to it.
    if (g.H + 6 > point.y())
        return {GridHit::Kind::Header, -1};
    int column = 0;
    // A point on a line belongs to the cell on its right. The column stops at 6, so points beyond
    // the last line count as the last column, and those left of the picture as column 0.
    while (column < 6 && point.x() >= g.columnLine(column + 1))
        ++column;
    int row = 0;
    // Unlike the column, the row may run one past the last, which marks a point below the grid.
    while (row < 6 && point.y() >= g.rowLine(row + 1))
        ++row;
    if (row == 6)
        return {GridHit::Kind::Outside, -1};
    return {GridHit::Kind::Cell, row * 7 + column};
}

const DayCell* cellAt(const MonthPlan& plan, QPointF point) {
    const GridHit hit = hitTestPlan(plan, point);
    // Blank cells before the 1st give a negative index and those after the last day one too large.
    // With the 1st in column 3, cell 17 is index 14, the 15th.
    const int index = hit.cell - plan.firstColumn;
    if (hit.kind != GridHit::Kind::Cell || index < 0 || index >= plan.cells.size())
        return nullptr;
    // Points into the plan's own cells, so it must not be used after the plan is replaced or its
    // cells change.
    return &plan.cells[index];
}
