// Prints the grid's colour set as JSON, so the end-to-end scripts read the colours the
// program draws with instead of keeping copies of them.
#include "ui/main/MonthGrid.h"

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
        {"weekdayText", GridColours::weekdayText},
        {"sundayText", GridColours::sundayText},
        {"saturdayText", GridColours::saturdayText},
        {"todayText", GridColours::todayText},
        {"dayOffText", GridColours::dayOffText},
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
