// Draws a month plan with one painter: header band and rule, cells, grid lines, weekday
// names. It decides nothing: every text, place and colour of a day comes from the plan.
#pragma once

#include "ui/model/DayFacts.h"

#include <QColor>
#include <QPalette>
#include <QRegion>

struct MonthPlan;
class QPainter;

// Every colour the grid and the title are drawn with, for one kind of palette, and the
// dialogs' messages, so a theme's reds and ambers are chosen in one place.
struct GridColourSet {
    QColor background;
    QColor headerBand;
    QColor gridLine;
    QColor headerText;
    // Today's frame keeps today visible whatever colour its text takes.
    QColor todayFrame;
    QColor selectedBackground;
    QColor offMark;
    QColor workMark;
    QColor weekdayText;
    QColor sundayText;
    QColor saturdayText;
    QColor todayText;
    QColor dayOffText;
    QColor agendaMark;  // the corner of a day with the user's events
    QColor title;       // drawn on the window's own background
    QColor titleShadow; // one pixel behind the title
    // Messages on the window's own background: an error, and a warning in its own box.
    QColor errorText;
    QColor warningText;
    QColor warningBackground;
    QColor warningBorder;

    QColor dayText(DayTone tone) const;
};

namespace GridColours {
// The day texts keep the model's colours, which also name the days' meanings elsewhere;
// every text at least 4.5:1 against what it lies on, the marks at least 3:1.
inline const GridColourSet light{.background{255, 255, 255},
                                 .headerBand{236, 233, 216},
                                 .gridLine{182, 189, 210},
                                 .headerText{0, 0, 0},
                                 .todayFrame{0, 0, 255},
                                 .selectedBackground{221, 235, 255},
                                 .offMark = DayColours::dayOffText,
                                 .workMark{0, 0, 0},
                                 .weekdayText = DayColours::weekdayText,
                                 .sundayText = DayColours::sundayText,
                                 .saturdayText = DayColours::saturdayText,
                                 .todayText = DayColours::todayText,
                                 .dayOffText = DayColours::dayOffText,
                                 .agendaMark{208, 96, 0},
                                 .title{0, 0, 255},
                                 .titleShadow{160, 160, 160},
                                 .errorText{176, 0, 32},
                                 .warningText{156, 37, 0},
                                 .warningBackground{255, 244, 214},
                                 .warningBorder{168, 108, 0}};
// The same meanings lightened on a dark grid, each text at least 4.5:1 against what it
// lies on (the grid, the selected day, the header band, a dark window), the marks 3:1.
inline const GridColourSet dark{.background{30, 30, 30},
                                .headerBand{45, 45, 48},
                                .gridLine{84, 90, 104},
                                .headerText{230, 230, 230},
                                .todayFrame{128, 176, 255},
                                .selectedBackground{36, 52, 84},
                                .offMark{255, 128, 128},
                                .workMark{230, 230, 230},
                                .weekdayText{230, 230, 230},
                                .sundayText{255, 128, 128},
                                .saturdayText{92, 214, 92},
                                .todayText{128, 176, 255},
                                .dayOffText{255, 128, 128},
                                .agendaMark{255, 176, 64},
                                .title{128, 176, 255},
                                .titleShadow{0, 0, 0},
                                .errorText{255, 144, 144},
                                .warningText{255, 204, 128},
                                .warningBackground{64, 47, 16},
                                .warningBorder{176, 128, 32}};
} // namespace GridColours

// A palette is dark when its window is darker than its text: a theme's own choice,
// whatever its exact colours.
bool isDarkPalette(const QPalette& palette);
const GridColourSet& gridColoursFor(const QPalette& palette);
// Style sheets of a dialog's error line and warning box in the colours for `palette`.
QString errorStyleSheet(const QPalette& palette);
QString warningStyleSheet(const QPalette& palette);

// With an area, only what lies in it: the cells outside are not drawn at all.
void paintMonth(QPainter& painter, const MonthPlan& plan, const QRegion& area = {},
                const GridColourSet& colours = GridColours::light);
