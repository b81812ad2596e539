// Everything the month grid computes before it draws: geometry, cell texts, colours,
// marks and the rectangle of every line, the title, and which day a point lands on.
// Plain functions so tests call them without a window; picMain only paints the plan.
#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class clsDate;
class Clock;
class QFontMetrics;
class QPaintDevice;
class QPainter;

namespace GridColours {
inline const QColor background{255, 255, 255};
inline const QColor headerBand{236, 233, 216};
inline const QColor gridLine{182, 189, 210};
inline const QColor headerText{0, 0, 0};
inline const QColor weekdayText{0, 0, 0};
inline const QColor sundayText{255, 0, 0};
inline const QColor saturdayText{0, 128, 0};
inline const QColor todayText{0, 0, 255};
inline const QColor dayOffText{255, 0, 0};
// Today's frame keeps today visible whatever colour its text takes.
inline const QColor todayFrame{0, 0, 255};
inline const QColor selectedBackground{221, 235, 255};
inline const QColor offMark{255, 0, 0};
inline const QColor workMark{0, 0, 0};
} // namespace GridColours

// Weekday of a Gregorian date, 1 = Sunday .. 7 = Saturday; any year the calendar
// arithmetic can hold, independent of the engine's tables.
int weekdayOf(int year, int month, int day);

// Column of the 1st of the month, 0..6 (0 = Sunday).
int monthOffset(int year, int month);

// Text colour of a day: a day off wins over today, today over the weekend colours. A
// working day of the official schedule is drawn as a weekday whatever its weekday.
QColor dayTextColour(int weekday, bool isToday, bool isDayOff, bool isWorkDay = false);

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

// The official holiday schedule as the grid sees it: a day off (休), a working day (班),
// an ordinary day of a year the schedule covers, or a year it does not cover (then the
// festival flags decide, as they always have).
enum class Arranged { NotCovered, Ordinary, Off, Work };
struct DayArrangement {
    Arranged kind = Arranged::NotCovered;
    QString holiday; // the holiday the day belongs to, e.g. "春节"
};
using ArrangementLookup = std::function<DayArrangement(int year, int month, int day)>;

// A line of text as it is drawn: already elided to its width.
struct DrawnLine {
    QString text;
    QRect rect; // the line's box: its width and the font's height
    int baseline = 0;
};

// One day cell of the plan.
struct DayCell {
    int day = 0;
    int column = 0; // 0..6
    int row = 0;    // 0..5
    QPoint origin;
    QRect rect; // inside the grid lines
    QColor colour;
    bool bold = false;        // the selected day
    bool today = false;       // framed in the today colour
    QStringList lines;        // every fact: day number and lunar day, then by importance
    QString mark;             // "休", "班" or empty
    QString tooltip;          // every fact, whole
    QVector<DrawnLine> drawn; // the lines that fit whole, in order
    QRect markRect;           // where the mark is drawn; empty when it has no room
    int markBaseline = 0;
};

// Asks the engine about one day of the displayed month and returns what its cell shows:
// texts, colour, mark and cell rectangle (the lines are laid out by layoutCell). Lines
// after the first come in the order they claim room: a day-off festival, the other lunar
// festivals, the solar term, then the Gregorian and week-rule festivals. Lines the
// engine cannot answer (a date outside its tables) are left out; never throws.
DayCell planDayCell(clsDate& objDate, const GridGeometry& geometry, int year, int month, int day,
                    int selectedDay, QDate today, const ArrangementLookup& arrangements = {});

// Inner padding of a cell's text, in pixels.
namespace CellPadding {
inline constexpr int left = 4;
inline constexpr int top = 3;
inline constexpr int right = 2;
inline constexpr int bottom = 1;
inline constexpr int markGap = 2; // between the first line and the mark
} // namespace CellPadding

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
// rounded metrics would leave a cell without its three whole lines.
QFont fittedGridFont(const QFont& base, QSizeF picture, QSizeF defaultPicture,
                     const QPaintDevice* device);
// Font of the 休/班 marks for a grid font.
QFont markFont(const QFont& gridFont);

// Smallest picture in which every cell holds three whole lines of the font, and the widest
// first line ("28 闰冬月") in bold beside a mark, on the given paint device.
QSize minimumGridPicture(const QFont& font, const QPaintDevice* device);

// The whole month as it is drawn, planned once per redraw.
struct MonthPlan {
    GridGeometry geometry;
    QFont font;
    QFont boldFont;
    QFont markFont;
    int offset = 0;            // column of the 1st
    int dayCount = 0;          // days of the month
    QVector<DrawnLine> header; // the weekday names
    QVector<DayCell> cells;    // 1st to last
};

// Plans the month in the grid font for a picture of the given size; reads today's date
// once. `device` gives the metrics the painting will have (null: the screen's). With the
// plan shown before on the same device, a cell whose texts, mark, weight and rectangle
// are unchanged keeps that plan's layout instead of being measured again; the result is
// the same either way.
MonthPlan planMonth(clsDate& objDate, QSizeF picture, const QFont& font, const QPaintDevice* device,
                    int year, int month, int selectedDay, const Clock& clock,
                    const ArrangementLookup& arrangements = {},
                    const MonthPlan* shown = nullptr);

// Paints a plan with one painter: header band and rule, cells, grid lines, weekday names.
// With an area, only what lies in it: the cells outside are not drawn at all.
void paintMonth(QPainter& painter, const MonthPlan& plan, const QRegion& area = {});

// Where `after` is drawn differently from `before`: the cells whose drawing changed, or
// the whole picture when the month, its size or its fonts did. Empty when nothing did.
QRegion changedArea(const MonthPlan& before, const MonthPlan& after);

// The day cell under a point of the picture, or null.
const DayCell* cellAt(const MonthPlan& plan, QPointF point);

// Title of the selected day, e.g. "2024年1月15日 星期一  癸卯(兔) 十二月初五". The
// stem-branch year and animal are those of the lunar year the day belongs to. Leaves
// objDate on that day. Without a lunar date the lunar part is left out; never throws.
QString composeTitle(clsDate& objDate, int year, int month, int day);

// Where a mouse press on picMain lands.
struct GridHit {
    enum class Kind {
        Header, // header band, its rule or just below: nothing changes, no redraw
        NoDay,  // a blank cell, below the grid or an unusable cell size: redraw only
        Day     // a day of the month: select it and redraw
    };
    Kind kind = Kind::NoDay;
    int day = 0;
};

// Hit zones are whole multiples of the rounded cell size measured from x = -1 and from
// y = H + 6. A press in the sliver right of the seventh column counts as column 6.
GridHit hitTestDay(double x, double y, double H, float cellWidth, float cellHeight, int offset,
                   int dayCount);

// The same question asked of a plan: the zones follow the grid lines as drawn, each line
// belonging to the cell right of or below it.
GridHit hitTestPlan(const MonthPlan& plan, QPointF point);
