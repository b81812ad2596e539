// The month grid's plan: geometry, the fitted fonts, the weekday header and every day
// cell laid out (lines elided to their room, the mark's corner), planned from the month
// model; which area a new plan changes, and which cell a point lands on. Plain functions
// and values, so tests call them without a window; MonthPainter draws a plan.
#pragma once

#include "ui/model/DayFacts.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

class MonthModel;
class QFontMetrics;
class QPaintDevice;

// Geometry of one drawing, in picMain pixels. SW and SH are the inner size, H the
// height of "星期" in the grid font.
struct GridGeometry {
    float SW = 0;
    float SH = 0;
    float H = 0;

    float cellWidth() const { return SW / 7; }
    float cellHeight() const { return (SH - H - 4) / 6; }
    // Top-left of the cell of column c and row r (both from 0), rounded to the nearest
    // 16-bit integer with exact halves going to the even neighbour.
    QPoint cellOrigin(int column, int row) const;
    // Pixel column of vertical grid line k (1..7) and pixel row of horizontal line k
    // (1..6); k = 0 gives the left edge and the header rule.
    int columnLine(int k) const;
    int rowLine(int k) const;
    // The cell of column c and row r inside its grid lines: nothing drawn in it touches
    // a line or a neighbour.
    QRect cellRect(int column, int row) const;
};

// A line of text as it is drawn: already elided to its width.
struct DrawnLine {
    QString text;
    QRect rect; // the line's box: its width and the font's height
    int baseline = 0;
};

// One day cell of the plan: where it is and how it is drawn.
struct DayCell {
    int day = 0;
    int cell = 0;   // the model's cell index, row-major
    int column = 0; // 0..6
    int row = 0;    // 0..5
    QPoint origin;
    QRect rect; // inside the grid lines
    DayTone tone = DayTone::Weekday; // the text colour's meaning
    bool bold = false;               // the selected day
    bool today = false; // framed in the today colour
    QStringList lines;  // the day's facts by priority, as the model gives them
    DayMark mark = DayMark::None;
    QVector<DrawnLine> drawn; // the lines that fit whole, in order
    QRect markRect;           // where the mark is drawn; empty when it has no room
    int markBaseline = 0;
    // The mark of a day with the user's events: a small triangle in this square of the
    // lower right corner, which the lines leave free; empty on a day without events.
    QRect agendaMark;
};

// Inner padding of a cell's text, in pixels.
namespace CellPadding {
inline constexpr int left = 4;
inline constexpr int top = 3;
inline constexpr int right = 2;
inline constexpr int bottom = 1;
inline constexpr int markGap = 2; // between the first line and the mark
} // namespace CellPadding

// The corner square of the events' mark in a cell of `rect`, its side two fifths of the
// text's height (at least 5 pixels), inside today's frame.
QRect agendaMarkRect(const QRect& rect, const QFontMetrics& text);

// Places the lines of a cell by the font's real line spacing: a line is kept only where
// it fits whole inside the cell, elided with "…" to the room it has beside the mark.
void layoutCell(DayCell& cell, const QFontMetrics& text, const QFontMetrics& mark);

// How much the grid's text grows with the picture: 1 at the default size, following the
// smaller of the two ratios, up to kMaxFontGrowth.
inline constexpr double kMaxFontGrowth = 2.25;
double gridFontGrowth(QSizeF picture, QSizeF defaultPicture);
// The font at that growth (point or pixel size, whichever the font uses).
QFont grownFont(const QFont& base, double growth);
// The grid font for a picture: grown as gridFontGrowth says, less where the font's
// rounded metrics would leave a cell without its three whole lines; below its own size,
// down to kMinFontShrink of it, where a cell would not hold two.
inline constexpr double kMinFontShrink = 0.6;
QFont fittedGridFont(const QFont& base, QSizeF picture, QSizeF defaultPicture,
                     const QPaintDevice* device);
// Font of the 休/班 marks for a grid font.
QFont markFont(const QFont& gridFont);

// Smallest picture in which every cell holds that many whole lines of the font, and the
// widest first line ("28 闰冬月") in bold beside a mark, on the given paint device.
QSize minimumGridPicture(const QFont& font, const QPaintDevice* device, int lines = 3);

// The whole month as it is drawn.
struct MonthPlan {
    GridGeometry geometry;
    QFont font;
    QFont boldFont;
    QFont markFont;
    int firstColumn = 0;       // column of the 1st
    QVector<DrawnLine> header; // the weekday names
    QVector<DayCell> cells;    // 1st to last
};

// The layouts of the cells last laid out, by day: a key changes one or two cells, and
// measuring the lines to elide them is most of a plan's cost. A cell whose texts, mark,
// weight and rectangle are unchanged, in the same fonts on the same device, keeps its
// layout; the result is the same as a fresh layout.
class CellLayouts {
public:
    void layout(MonthPlan& plan, const QPaintDevice* device);
    // Elides the plan's weekday names, given whole, to their boxes; names, boxes and font
    // as the last time keep the texts elided then.
    void elideHeader(MonthPlan& plan, const QPaintDevice* device);

private:
    QFont font_;
    const QPaintDevice* device_ = nullptr;
    QVector<DayCell> laidOut_;
    QFont headerFont_;
    const QPaintDevice* headerDevice_ = nullptr;
    QVector<DrawnLine> headerNames_; // whole, as given
    QVector<DrawnLine> headerShown_; // as elided
};

// Plans the shown month of the model in the grid font for a picture of the given size;
// reads today once. `device` gives the metrics the painting will have (null: the
// screen's). With `layouts`, cells laid out before keep their layout.
MonthPlan planMonth(const MonthModel& model, QSizeF picture, const QFont& font,
                    const QPaintDevice* device, CellLayouts* layouts = nullptr);

// Where `after` is drawn differently from `before`: the cells whose drawing changed, or
// the whole picture when the month, its size or its fonts did. Empty when nothing did.
QRegion changedArea(const MonthPlan& before, const MonthPlan& after);

// Where a point of the picture lands.
struct GridHit {
    enum class Kind {
        Header, // header band, its rule or just below: nothing changes, no redraw
        Cell,   // one of the 42 cells (blank or not)
        Outside // below the last row
    };
    Kind kind = Kind::Outside;
    int cell = -1; // the model's cell index for Kind::Cell
};

// The zones follow the grid lines as drawn, each line belonging to the cell right of or
// below it; the last pixel column belongs to the seventh column.
GridHit hitTestPlan(const MonthPlan& plan, QPointF point);

// The planned day cell under a point, or null.
const DayCell* cellAt(const MonthPlan& plan, QPointF point);
