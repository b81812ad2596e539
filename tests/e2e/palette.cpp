// Prints the grid's colour set as JSON (the painter's colours and the days' text colours),
// so the end-to-end scripts read the colours the program draws with instead of keeping
// copies of them.
#include "ui/main/MonthPainter.h"
#include "ui/model/DayFacts.h"

#include <cstdio>

int main() {
    const struct {
        const char* name;
        const QColor& colour;
    } colours[] = {
        {"background", GridColours::background},
        {"headerBand", GridColours::headerBand},
        {"gridLine", GridColours::gridLine},
        {"headerText", GridColours::headerText},
        {"weekdayText", DayColours::weekdayText},
        {"sundayText", DayColours::sundayText},
        {"saturdayText", DayColours::saturdayText},
        {"todayText", DayColours::todayText},
        {"dayOffText", DayColours::dayOffText},
        {"todayFrame", GridColours::todayFrame},
        {"selectedBackground", GridColours::selectedBackground},
        {"offMark", GridColours::offMark},
        {"workMark", GridColours::workMark},
    };
    std::printf("{");
    const char* separator = "";
    for (const auto& c : colours) {
        std::printf("%s\"%s\": [%d, %d, %d]", separator, c.name, c.colour.red(), c.colour.green(),
                    c.colour.blue());
        separator = ", ";
    }
    std::printf("}\n");
    return 0;
}
