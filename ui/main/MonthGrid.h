// Everything the month grid computes before it draws: geometry, cell texts and colours,
// the title, and which day a click lands on. Plain functions so tests call them without
// a window; frmMain only draws what they return.
#pragma once

#include <QColor>
#include <QDate>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

class clsDate;
class Clock;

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
} // namespace GridColours

// Weekday of a Gregorian date, 1 = Sunday .. 7 = Saturday; any year the calendar
// arithmetic can hold, independent of the engine's tables.
int weekdayOf(int year, int month, int day);

// Column of the 1st of the month, 0..6 (0 = Sunday).
int monthOffset(int year, int month);

// Text colour of a day: a day off wins over today, today over the weekend colours.
QColor dayTextColour(int weekday, bool isToday, bool isDayOff);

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
};

// One day cell as it is printed.
struct DayCell {
    int day = 0;
    int column = 0; // 0..6
    int row = 0;    // 0..5
    QPoint origin;
    QColor colour;
    bool bold = false;
    QStringList lines; // day number and lunar day, then festivals and solar term
};

// Asks the engine about one day of the displayed month and returns what its cell shows.
// Lines the engine cannot answer (a date outside its tables) are left out; never throws.
DayCell planDayCell(clsDate& objDate, const GridGeometry& geometry, int year, int month, int day,
                    int selectedDay, QDate today);

// All day cells of the month in drawing order (1st to last), reading today's date from
// the clock once per cell.
QVector<DayCell> planMonth(clsDate& objDate, const GridGeometry& geometry, int year, int month,
                           int selectedDay, const Clock& clock);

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
