// The grid's colour and mark of a day under the built-in holiday schedule.
#include "engine/clsDate.h"
#include "holidays/Schedule.h"
#include "ui/main/MonthGrid.h"
#include "ui/main/ScheduleMarks.h"

#include <gtest/gtest.h>

namespace {

std::string colourName(const QColor& c) {
    if (c == GridColours::dayOffText) return "red";
    if (c == GridColours::saturdayText) return "green";
    if (c == GridColours::weekdayText) return "black";
    return c.name().toStdString();
}

}  // namespace

TEST(ScheduleMarks, ColourAndMarkOfTheDay) {
    const holidays::Schedule schedule = holidays::Schedule::builtIn();
    const ArrangementLookup lookup = scheduleArrangements(schedule);
    const GridGeometry geometry{457, 227, 17};
    struct Case {
        int y, m, d;
        const char* colour;
        const char* mark;
    };
    const Case cases[] = {
        {2024, 2, 4, "black", "班"},   // a Sunday worked for 春节
        {2024, 2, 10, "red", "休"},
        {2024, 2, 15, "red", "休"},    // 初六: the festival flags alone say black
        {2024, 2, 17, "red", "休"},    // a Saturday off
        {2024, 2, 18, "black", "班"},
        {2024, 2, 9, "black", ""},     // 除夕, a working Friday in 2024
        {2024, 3, 9, "green", ""},     // an ordinary Saturday of a covered year
        {2024, 10, 12, "black", "班"},
        {2026, 2, 14, "black", "班"},
        {2027, 2, 6, "red", ""},       // 春节 2027: not covered, the flags decide
        {2027, 2, 13, "green", ""},
    };
    clsDate date;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        const DayCell cell = planDayCell(date, geometry, c.y, c.m, c.d, 0, QDate(), lookup);
        EXPECT_EQ(colourName(cell.colour), c.colour);
        EXPECT_EQ(cell.mark.toStdString(), c.mark);
    }

    const DayArrangement late = lookup(2023, 12, 30);  // 元旦 2024, announced with 2024
    EXPECT_EQ(late.kind, Arranged::Off);
    EXPECT_EQ(late.holiday, QStringLiteral("元旦节"));
    EXPECT_EQ(lookup(2000, 6, 1).kind, Arranged::NotCovered);
    EXPECT_EQ(lookup(2001, 6, 1).kind, Arranged::Ordinary);
}
