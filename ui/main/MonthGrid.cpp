/*
 * Turns one month into a plan of texts, colours and pixel rectangles, then paints that plan,
 * compares it with another or finds the day under a point. planMonth puts each day through
 * planDayCell, which asks the engine, and through layoutCell, which measures, unless the plan
 * shown before already holds the same layout. Painting and hit testing read the finished plan and
 * ask the engine nothing, so what is drawn and what is hit share the same grid lines. The clsDate
 * passed in is shared state: planning and titling both move it to the day they ask about.
 */
#include "ui/main/MonthGrid.h"

#include "engine/clsDate.h"
#include "holidays/Schedule.h"
#include "ui/info/LocaleNames.h"
#include "ui/main/Clock.h"
#include "ui/main/DateMoves.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// QString::fromStdString reads the bytes as UTF-8, so the engine's text has to be in that
// encoding.
QString fromEngine(const std::string& text) {
    return QString::fromStdString(text);
}

// Nearest integer, halves to even (the default floating-point rounding mode).
int16_t roundToInt16(float value) {
    const double rounded = std::nearbyint(double(value));
    // The negated test also catches NaN, which fails every comparison; casting it to an integer
    // would be undefined. NaN and values too small give -32768, values too large 32767.
    if (!(rounded >= std::numeric_limits<int16_t>::min()))
        return std::numeric_limits<int16_t>::min();
    if (rounded > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(rounded);
}

// Nearest 32-bit integer, halves to even; nothing when the value does not fit.
std::optional<int32_t> roundToInt32(double value) {
    // 2.5 gives 2 and 3.5 gives 4. NaN fails the range test below and so gives nothing, like a
    // number out of range.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int32_t>::min() &&
          rounded <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

// Runs one engine question; a question the tables cannot answer gives `fallback`.
template <typename Question, typename Result> Result ask(Question&& question, Result fallback) {
    // Result is deduced from the fallback, so the answer is converted to the fallback's type.
    // Anything thrown is swallowed here, which lets a caller lose one fact and go on with the
    // others.
    try {
        return question();
    } catch (...) {
        return fallback;
    }
}

} // namespace

int weekdayOf(int year, int month, int day) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                              std::chrono::day{unsigned(day)}};
    // c_encoding counts from Sunday = 0, so 15 January 2024, a Monday, gives 1 and is returned as
    // 2. The month must be 1..12 for the conversion to days to mean anything.
    return int(weekday{sys_days{date}}.c_encoding()) + 1;
}

int monthOffset(int year, int month) {
    // January 2024 begins on a Monday, weekday 2, so its 1st stands in column 1 and one blank cell
    // comes before it.
    return weekdayOf(year, month, 1) - 1;
}

QColor dayTextColour(int weekday, bool isToday, bool isDayOff, bool isWorkDay) {
    if (isDayOff)
        return GridColours::dayOffText;
    if (isToday)
        return GridColours::todayText;
    // This has to come before the weekend tests, or a Sunday that is worked would still be red. A
    // worked day that is also today has already returned with today's colour.
    if (isWorkDay)
        return GridColours::weekdayText;
    if (weekday == 1)
        return GridColours::sundayText;
    if (weekday == 7)
        return GridColours::saturdayText;
    return GridColours::weekdayText;
}

QPoint GridGeometry::cellOrigin(int column, int row) const {
    // With SW 703.5 a cell is 100.5 wide: column 1 starts at 101.5 and rounds to 102, column 2
    // starts at exactly 202.
    return {roundToInt16(float(column) * cellWidth() + 1),
            roundToInt16(H + 6 + float(row) * cellHeight())};
}

int GridGeometry::columnLine(int k) const {
    if (k <= 0)
        return 0;
    // Each line is rounded from its own product, not added up from rounded widths, so errors do
    // not pile up. For SW 703 the lines fall at 100, 201, 301, 402, 502, 603 and 703.
    return roundToInt32(double(k) * double(cellWidth())).value_or(0);
}

int GridGeometry::rowLine(int k) const {
    if (k <= 0)
        return roundToInt32(double(H) + 5).value_or(0);
    return roundToInt32(double(H) + 4 + double(k) * double(cellHeight())).value_or(0);
}

QRect GridGeometry::cellRect(int column, int row) const {
    // A QRect made from two corners includes both, hence one pixel in from each line. Cells may
    // differ by a pixel: for SW 703 column 0 spans 1..99 and column 1 spans 101..200. In a tiny
    // picture the rectangle can be invalid, which layoutCell and paintMonth check for.
    return QRect(QPoint(columnLine(column) + 1, rowLine(row) + 1),
                 QPoint(columnLine(column + 1) - 1, rowLine(row + 1) - 1));
}

DayCell planDayCell(clsDate& objDate, const GridGeometry& geometry, int year, int month, int day,
                    int selectedDay, QDate today, const ArrangementLookup& arrangements) {
    DayCell cell;
    cell.day = day;
    // Cells are counted from the first column of the first row. 15 January 2024 gives 1 + 15 - 1 =
    // 15, which is column 1, row 2; hitTestPlan inverts this sum.
    const int index = monthOffset(year, month) + day - 1;
    cell.column = index % 7;
    cell.row = index / 7;
    cell.origin = geometry.cellOrigin(cell.column, cell.row);
    cell.rect = geometry.cellRect(cell.column, cell.row);
    cell.bold = day == selectedDay;
    cell.today =
        today.isValid() && today.year() == year && today.month() == month && today.day() == day;

    // The date must be set before any question, since the answers are about the day objDate stands
    // on. If setting it throws, the engine questions are skipped, because objDate might still
    // describe another day.
    const bool dateSet = ask(
        [&] {
            objDate.sInitDate(year, month, day);
            return true;
        },
        false);
    const bool lunar = dateSet && objDate.lValid();

    // Each question has its own ask, so a failing one costs just its own line or flag.
    const QString solarFestival =
        dateSet ? ask([&] { return fromEngine(objDate.sHoliday()); }, QString()) : QString();
    const QString weekFestival =
        dateSet ? ask([&] { return fromEngine(objDate.wHoliday()); }, QString()) : QString();
    const QString lunarFestival =
        lunar ? ask([&] { return fromEngine(objDate.lHoliday()); }, QString()) : QString();
    const QString term =
        dateSet ? ask([&] { return fromEngine(objDate.lSolarTerm()); }, QString()) : QString();
    const bool solarOff = dateSet && ask([&] { return objDate.sHolidayRecess(); }, false);
    const bool lunarOff = lunar && ask([&] { return objDate.lHolidayRecess(); }, false);

    // The official schedule decides the colour of the years it covers; elsewhere the
    // festival flags do (春节 and 中秋节 are lunar rows).
    const DayArrangement arranged =
        arrangements ? arrangements(year, month, day) : DayArrangement{};
    bool dayOff = solarOff || lunarOff;
    bool workDay = false;
    // A covered year replaces the festival flags completely: on an Ordinary day both flags end up
    // false, even if a festival would have made it a day off.
    if (arranged.kind != Arranged::NotCovered) {
        dayOff = arranged.kind == Arranged::Off;
        workDay = arranged.kind == Arranged::Work;
    }
    if (arranged.kind == Arranged::Off)
        cell.mark = QStringLiteral("休");
    else if (arranged.kind == Arranged::Work)
        cell.mark = QStringLiteral("班");
    cell.colour = dayTextColour(weekdayOf(year, month, day), cell.today, dayOff, workDay);

    QString first = QString::number(day);
    if (lunar) {
        // The first day of a lunar month names the month, so a leap month can be seen.
        const QString lunarDay = ask(
            [&] {
                return fromEngine(objDate.lDay() == 1 ? objDate.lMonthName()
                                                      : objDate.CDayStr(objDate.lDay()));
            },
            QString());
        // If the lunar text fails or is empty, the first line is the plain day number; otherwise
        // it reads like "15 初五".
        if (!lunarDay.isEmpty())
            first += u' ' + lunarDay;
    }
    cell.lines << first;

    // Week-rule festivals join the Gregorian ones the way the table joins its names.
    QString gregorian = solarFestival;
    if (!weekFestival.isEmpty())
        gregorian = gregorian.isEmpty() ? weekFestival : gregorian + u' ' + weekFestival;
    // The order in which the facts claim room when not all of them fit.
    const bool solarRowOff = solarOff && !solarFestival.isEmpty();
    // Each festival text stands in one of two places and is null in the other, so it cannot appear
    // twice. With a lunar day off alone the order is lunar, term, Gregorian; with a Gregorian one
    // alone it is Gregorian, lunar, term. The week-rule names move with the Gregorian ones, but a
    // day-off flag without a Gregorian name does not lift them.
    const QString* const order[] = {
        lunarOff ? &lunarFestival : nullptr, solarRowOff ? &gregorian : nullptr,
        lunarOff ? nullptr : &lunarFestival, &term, solarRowOff ? nullptr : &gregorian};
    for (const QString* fact : order)
        if (fact && !fact->isEmpty())
            cell.lines << *fact;

    // Taken from the full lines before any layout, so the tooltip still shows what layoutCell
    // elides or drops.
    cell.tooltip = cell.lines.join(u'\n');
    if (!cell.mark.isEmpty()) {
        // Worded as in the day information.
        const holidays::Arrangement official{
            arranged.kind == Arranged::Off ? holidays::DayKind::Off : holidays::DayKind::Work,
            arranged.holiday.toStdString()};
        cell.tooltip += QStringLiteral("\n假日安排：") + fromEngine(holidays::describe(official));
    }
    return cell;
}

void layoutCell(DayCell& cell, const QFontMetrics& text, const QFontMetrics& mark) {
    // The metrics must belong to the fonts the cell is painted with, bold for the selected day, or
    // the text could overrun its box. Earlier results are cleared first, so a cell with no room
    // ends up with nothing to draw.
    cell.drawn.clear();
    cell.markRect = QRect();
    const QRect area = cell.rect.adjusted(CellPadding::left, CellPadding::top, -CellPadding::right,
                                          -CellPadding::bottom);
    if (area.width() <= 0 || area.height() <= 0)
        return;

    // The mark takes the upper right corner only where it fits whole.
    if (!cell.mark.isEmpty()) {
        const int width = mark.horizontalAdvance(cell.mark);
        // right() is the last pixel inside the area, so the + 1 makes the mark end exactly on it.
        const QRect corner(area.right() - width + 1, area.top(), width, mark.height());
        if (area.contains(corner)) {
            cell.markRect = corner;
            cell.markBaseline = corner.top() + mark.ascent();
        }
    }

    const int height = text.height();
    for (int i = 0; i < cell.lines.size(); ++i) {
        const int top = area.top() + i * text.lineSpacing();
        // The last line needs its height but no leading after it. With height 16 and spacing 17,
        // three lines take 17 + 17 + 16 = 50 rows.
        if (top + height - 1 > area.bottom())
            break;
        int width = area.width();
        // True when the line shares at least one pixel row with the mark, whichever line it is;
        // lines lying wholly below the mark keep the full width.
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
    // The tighter direction decides: a default of 700 x 500 and a picture of 1050 x 1000 give
    // ratios 1.5 and 2, so the growth is 1.5. A smaller picture does not shrink the font.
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
    // Qt reports a point size of -1 for a font set in pixels, so the unit in use is the one
    // scaled. Pixel sizes are whole numbers: 12 at growth 0.85 becomes 10, and the floor of 1
    // keeps the size valid.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * growth);
    else if (base.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(base.pixelSize() * growth))));
    return font;
}

QFont markFont(const QFont& gridFont) {
    QFont font = grownFont(gridFont, 0.85);
    // Bold is removed so that the mark has the same size and weight in the selected cell as in the
    // others.
    font.setBold(false);
    return font;
}

QSize minimumGridPicture(const QFont& font, const QPaintDevice* device) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics regular(font, device);
    const QFontMetrics heavy(bold, device);
    const QFontMetrics marks(markFont(font), device);
    // The selected cell is drawn in bold, whose metrics may be larger, so the larger of both
    // weights is reserved for all cells.
    const int spacing = std::max(regular.lineSpacing(), heavy.lineSpacing());
    const int height = std::max(regular.height(), heavy.height());
    // Each cell loses a pixel to its grid line and may lose one more to rounding.
    const int cellHeight = CellPadding::top + 2 * spacing + height + CellPadding::bottom + 2;
    const int firstLine = heavy.horizontalAdvance(QStringLiteral("28 闰冬月"));
    const int cellWidth = CellPadding::left + firstLine + CellPadding::markGap +
                          marks.horizontalAdvance(QStringLiteral("休")) + CellPadding::right + 2;
    // This is cellHeight() solved for the picture's height. With spacing 17 and height 16 a cell
    // needs 3 + 34 + 16 + 1 + 2 = 56 rows, and the picture 16 + 4 + 6 * 56 = 356.
    return {7 * cellWidth, regular.height() + 4 + 6 * cellHeight};
}

QFont fittedGridFont(const QFont& base, QSizeF picture, QSizeF defaultPicture,
                     const QPaintDevice* device) {
    double growth = gridFontGrowth(picture, defaultPicture);
    const QSize room = picture.toSize();
    // Growth falls in steps of 0.05 until the font's minimum picture fits the room. The step is
    // clamped at 1, so 1.07 goes to 1.02 and then to 1, where the loop ends and the base font is
    // returned without being tested.
    while (growth > 1) {
        const QFont font = grownFont(base, growth);
        const QSize needed = minimumGridPicture(font, device);
        if (needed.width() <= room.width() && needed.height() <= room.height())
            return font;
        growth = std::max(1.0, growth - 0.05);
    }
    return base;
}

MonthPlan planMonth(clsDate& objDate, QSizeF picture, const QFont& font, const QPaintDevice* device,
                    int year, int month, int selectedDay, const Clock& clock,
                    const ArrangementLookup& arrangements, const MonthPlan* shown) {
    MonthPlan plan;
    plan.font = font;
    plan.boldFont = font;
    plan.boldFont.setBold(true);
    plan.markFont = markFont(font);
    const QFontMetrics regular(plan.font, device);
    const QFontMetrics bold(plan.boldFont, device);
    const QFontMetrics marks(plan.markFont, device);
    // H is the height of the regular font, not the bold one, so moving the selection cannot shift
    // the grid.
    plan.geometry = {float(picture.width()), float(picture.height()), float(regular.height())};
    const GridGeometry& g = plan.geometry;

    for (int k = 1; k <= 7; ++k) {
        // The name starts three pixels right of its left grid line and ends before the next one.
        // The width can be negative in a very narrow picture, hence the clamps to 0.
        const int left = g.columnLine(k - 1) + 3;
        const int width = g.columnLine(k) - 1 - left;
        const QString name =
            regular.elidedText(LocaleNames::weekdayName(k), Qt::ElideRight, std::max(0, width));
        plan.header.push_back(
            {name, QRect(left, 3, std::max(0, width), regular.height()), 3 + regular.ascent()});
    }

    plan.offset = monthOffset(year, month);
    plan.dayCount = GetMonthDayCount(int16_t(year), int16_t(month));
    // Read once before the loop, so a plan made across midnight cannot frame two days as today.
    const QDate today = clock.today();
    // Measuring the lines to elide them is most of a plan's cost, and a key changes one
    // or two cells: the others keep the layout they had.
    const bool sameMeasures = shown && shown->font == plan.font &&
                              shown->geometry.SW == g.SW && shown->geometry.SH == g.SH &&
                              shown->geometry.H == g.H;
    plan.cells.reserve(plan.dayCount);
    // The loop walks objDate through the month and does not put it back on the selected day;
    // composeTitle sets its own date.
    for (int day = 1; day <= plan.dayCount; ++day) {
        DayCell cell = planDayCell(objDate, g, year, month, day, selectedDay, today, arrangements);
        // The plan shown before may be of a shorter month, so the index is checked first. Cells
        // pair up by day number, even between different months.
        const DayCell* before =
            sameMeasures && day <= shown->cells.size() ? &shown->cells[day - 1] : nullptr;
        // These are the inputs of layoutCell besides the fonts, which sameMeasures covers. Colour
        // and today are left out because they do not move any text. Going from the 14th to the
        // 15th changes the weight of those two cells, so just they are measured again.
        if (before && before->rect == cell.rect && before->bold == cell.bold &&
            before->mark == cell.mark && before->lines == cell.lines) {
            cell.drawn = before->drawn;
            cell.markRect = before->markRect;
            cell.markBaseline = before->markBaseline;
        } else {
            layoutCell(cell, cell.bold ? bold : regular, marks);
        }
        plan.cells.push_back(std::move(cell));
    }
    return plan;
}

namespace {

// Qt's raster engine hands a fill of more than about 96 rows to its thread pool, which
// starts threads for it on every key; bands of 64 rows are filled on this thread, faster.
void fillInBands(QPainter& painter, const QRect& rect, const QColor& colour) {
    // A rectangle 150 rows high is filled as 64, 64 and 22 rows; one with no rows is not filled at
    // all.
    constexpr int kBand = 64;
    for (int top = rect.top(); top <= rect.bottom(); top += kBand)
        painter.fillRect(
            QRect(rect.left(), top, rect.width(), std::min(kBand, rect.bottom() - top + 1)),
            colour);
}

} // namespace

void paintMonth(QPainter& painter, const MonthPlan& plan, const QRegion& area) {
    const GridGeometry& g = plan.geometry;
    // Rounded up so that a fractional last column or row is covered too: 702.4 gives 703.
    const int right = int(std::ceil(g.SW));
    const int bottom = int(std::ceil(g.SH));
    const QRect picture(0, 0, right, bottom);
    // An empty area means the whole picture here, while changedArea returns an empty region when
    // nothing changed. Passing that result straight on would repaint everything, so a caller has
    // to test it first.
    const auto wanted = [&area](const QRect& rect) {
        return area.isEmpty() || area.intersects(rect);
    };
    // The background only under the area: a key changes a cell or two, not the picture.
    const QRegion under = area.isEmpty() ? QRegion(picture) : area.intersected(picture);
    for (const QRect& part : under)
        fillInBands(painter, part, GridColours::background);
    const QRect headerBand(0, 0, right, int(g.H) + 4);
    const bool header = wanted(headerBand);
    if (header)
        fillInBands(painter, headerBand, GridColours::headerBand);
    // The rule and the grid lines are drawn on every call, whatever the area; the area filters the
    // background, the header and the cells.
    painter.fillRect(QRect(0, g.rowLine(0), right, 1), GridColours::gridLine);

    for (const DayCell& cell : plan.cells) {
        if (!wanted(cell.rect))
            continue;
        // The background goes first, then today's frame, then the text, so a selected today shows
        // all three.
        if (cell.bold && cell.rect.isValid())
            fillInBands(painter, cell.rect, GridColours::selectedBackground);
        // The frame takes two pixels from each side, so a cell needs more than four each way to
        // keep an inside.
        if (cell.today && cell.rect.width() > 4 && cell.rect.height() > 4) {
            const QRect& r = cell.rect; // a frame two pixels wide
            painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), GridColours::todayFrame);
            // bottom() is the last row inside the cell, so a strip two rows high starts one above
            // it; the right side below works the same way.
            painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2),
                             GridColours::todayFrame);
            fillInBands(painter, QRect(r.left(), r.top(), 2, r.height()), GridColours::todayFrame);
            fillInBands(painter, QRect(r.right() - 1, r.top(), 2, r.height()),
                        GridColours::todayFrame);
        }
        // The same choice of font as in planMonth, where the lines were elided and given their
        // baselines.
        painter.setFont(cell.bold ? plan.boldFont : plan.font);
        painter.setPen(cell.colour);
        for (const DrawnLine& line : cell.drawn)
            painter.drawText(QPoint(line.rect.left(), line.baseline), line.text);
        if (!cell.markRect.isEmpty()) {
            painter.setFont(plan.markFont);
            painter.setPen(cell.mark == QStringLiteral("休") ? GridColours::offMark
                                                             : GridColours::workMark);
            painter.drawText(QPoint(cell.markRect.left(), cell.markBaseline), cell.mark);
        }
    }

    // Drawn after the header band, whose fill would otherwise erase the upper part of these lines.
    for (int k = 1; k <= 7; ++k)
        fillInBands(painter, QRect(g.columnLine(k), 0, 1, bottom), GridColours::gridLine);
    for (int k = 1; k <= 6; ++k)
        painter.fillRect(QRect(0, g.rowLine(k), right, 1), GridColours::gridLine);

    // When the band was not repainted, names drawn over those already there could thicken their
    // smoothed edges.
    if (!header)
        return;
    painter.setFont(plan.font);
    painter.setPen(GridColours::headerText);
    for (const DrawnLine& name : plan.header)
        painter.drawText(QPoint(name.rect.left(), name.baseline), name.text);
}

namespace {

bool sameLines(const QVector<DrawnLine>& a, const QVector<DrawnLine>& b) {
    // The form with both ends returns false for lists of different length instead of reading past
    // the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const DrawnLine& x, const DrawnLine& y) {
                          return x.text == y.text && x.rect == y.rect && x.baseline == y.baseline;
                      });
}

// Whether two cells are drawn alike; the facts behind them (tooltip, lines cut) are not drawn.
bool drawnAlike(const DayCell& a, const DayCell& b) {
    // bold also stands for the selected background, today for the frame and mark for the mark's
    // colour, so these are compared although the text may be the same.
    return a.rect == b.rect && a.colour == b.colour && a.bold == b.bold && a.today == b.today &&
           sameLines(a.drawn, b.drawn) && a.mark == b.mark && a.markRect == b.markRect &&
           a.markBaseline == b.markBaseline;
}

} // namespace

QRegion changedArea(const MonthPlan& before, const MonthPlan& after) {
    const GridGeometry& a = before.geometry;
    const GridGeometry& b = after.geometry;
    const QRect picture(0, 0, int(std::ceil(b.SW)), int(std::ceil(b.SH)));
    // A difference here can move or restyle things outside single cells. Equal cell counts are
    // also what makes the indexing below valid. Two months of the same shape, such as January and
    // October 2023, pass this test and are compared cell by cell.
    if (a.SW != b.SW || a.SH != b.SH || a.H != b.H || before.font != after.font ||
        before.boldFont != after.boldFont || before.markFont != after.markFont ||
        before.offset != after.offset || before.cells.size() != after.cells.size() ||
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
    if (g.H + 6 > point.y())
        return {GridHit::Kind::Header, 0};
    int column = 0;
    // The column stops at 6, so a point right of the last line counts as Saturday's column, and
    // one left of the picture as column 0.
    while (column < 6 && point.x() >= g.columnLine(column + 1))
        ++column;
    int row = 0;
    // The row, unlike the column, may run past the last cell: 6 means at or below the bottom line,
    // where there is no day.
    while (row < 6 && point.y() >= g.rowLine(row + 1))
        ++row;
    if (row == 6)
        return {GridHit::Kind::NoDay, 0};
    // Column 1, row 2 in January 2024, whose offset is 1, gives 2 + 14 - 1 = 15. Blank cells
    // before the 1st come out below 1, those after the month above dayCount.
    const int day = column + 1 + 7 * row - plan.offset;
    if (day >= 1 && day <= plan.dayCount)
        return {GridHit::Kind::Day, day};
    return {GridHit::Kind::NoDay, 0};
}

const DayCell* cellAt(const MonthPlan& plan, QPointF point) {
    const GridHit hit = hitTestPlan(plan, point);
    // The cells are checked as well as dayCount, so a plan whose cells were not filled in gives
    // null.
    if (hit.kind != GridHit::Kind::Day || hit.day > plan.cells.size())
        return nullptr;
    return &plan.cells[hit.day - 1];
}

QString composeTitle(clsDate& objDate, int year, int month, int day) {
    QString title = QStringLiteral("%1年%2月%3日 ").arg(year).arg(month).arg(day);
    const bool dateSet = ask(
        [&] {
            objDate.sInitDate(year, month, day);
            return true;
        },
        false);
    QString weekday =
        dateSet ? ask([&] { return fromEngine(objDate.sWeekDayStr()); }, QString()) : QString();
    // The weekday follows from the calendar alone, so the title has one even for dates the engine
    // cannot answer.
    if (weekday.isEmpty())
        weekday = LocaleNames::weekdayName(weekdayOf(year, month, day));
    title += weekday;
    if (!dateSet || !objDate.lValid())
        return title;

    const QString lunarPart = ask(
        [&] {
            // The lunar year can lag behind the Gregorian one: 15 January 2024 still belongs to
            // 癸卯, though 2024 is mostly 甲辰. All the lunar pieces share one ask, so a failure drops
            // the whole part, not half of it.
            const int lunarYear = objDate.lYear();
            return fromEngine(objDate.GanZhi(lunarYear)) + u'(' +
                   fromEngine(objDate.YearAttribute(lunarYear)) + QStringLiteral(") ") +
                   fromEngine(objDate.lMonthName()) + fromEngine(objDate.CDayStr(objDate.lDay()));
        },
        QString());
    if (!lunarPart.isEmpty())
        title += QStringLiteral("  ") + lunarPart;
    return title;
}

GridHit hitTestDay(double x, double y, double H, float cellWidth, float cellHeight, int offset,
                   int dayCount) {
    if (H + 6 > y)
        return {GridHit::Kind::Header, 0};
    // Rounded sizes make these zones drift from the drawn lines. For a width of 100.43 the seventh
    // zone starts near x = 599, but the line is drawn at 603, so x = 601 is column 6 here and
    // column 5 in hitTestPlan.
    const auto px = roundToInt32(x + 1);
    const auto width = roundToInt32(cellWidth);
    const auto py = roundToInt32(y - (H + 6));
    const auto height = roundToInt32(cellHeight);
    // Values that do not fit an integer and sizes that round to 0 are turned away before the
    // divisions below.
    if (!px || !width || !py || !height || *width == 0 || *height == 0)
        return {GridHit::Kind::NoDay, 0};
    // The grid has seven columns; the few pixels past seven rounded widths belong to
    // the last one, not to the first cell of the next row.
    const int column = std::min(*px / *width, 6);
    const int row = *py / *height;
    // Computed in 64 bits, because a far-off y with a tiny cell height can give a row whose
    // product with 7 overflows an int.
    const long long day = column + 1 + 7LL * row - offset;
    if (day >= 1 && day <= dayCount)
        return {GridHit::Kind::Day, int(day)};
    return {GridHit::Kind::NoDay, 0};
}
