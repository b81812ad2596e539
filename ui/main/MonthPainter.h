// Draws a month plan with one painter: header band and rule, cells, grid lines, weekday
// names. It decides nothing: every text, place and colour of a day comes from the plan.
#pragma once

#include <QColor>
#include <QRegion>

struct MonthPlan;
class QPainter;

namespace GridColours {
inline const QColor background{255, 255, 255};
inline const QColor headerBand{236, 233, 216};
inline const QColor gridLine{182, 189, 210};
inline const QColor headerText{0, 0, 0};
// Today's frame keeps today visible whatever colour its text takes.
inline const QColor todayFrame{0, 0, 255};
inline const QColor selectedBackground{221, 235, 255};
inline const QColor offMark{255, 0, 0};
inline const QColor workMark{0, 0, 0};
} // namespace GridColours

// With an area, only what lies in it: the cells outside are not drawn at all.
void paintMonth(QPainter& painter, const MonthPlan& plan, const QRegion& area = {});
