// Prints the grid's colour set as JSON (the painter's colours and the days' text colours),
// so the end-to-end scripts read the colours the program draws with instead of keeping
// copies of them.
#include "ui/main/MonthPainter.h"

#include <cstdio>

namespace {

// The colours of one set as JSON members.
void printMembers(const GridColourSet& set) {
    const struct {
        const char* name;
        const QColor& colour;
    } colours[] = {
        {"background", set.background},
        {"headerBand", set.headerBand},
        {"gridLine", set.gridLine},
        {"headerText", set.headerText},
        {"weekdayText", set.weekdayText},
        {"sundayText", set.sundayText},
        {"saturdayText", set.saturdayText},
        {"todayText", set.todayText},
        {"dayOffText", set.dayOffText},
        {"todayFrame", set.todayFrame},
        {"selectedBackground", set.selectedBackground},
        {"offMark", set.offMark},
        {"workMark", set.workMark},
        {"agendaMark", set.agendaMark},
        {"title", set.title},
        {"titleShadow", set.titleShadow},
        {"errorText", set.errorText},
        {"warningText", set.warningText},
        {"warningBackground", set.warningBackground},
        {"warningBorder", set.warningBorder},
    };
    const char* separator = "";
    for (const auto& c : colours) {
        std::printf("%s\"%s\": [%d, %d, %d]", separator, c.name, c.colour.red(), c.colour.green(),
                    c.colour.blue());
        separator = ", ";
    }
}

} // namespace

// The light set's colours at the top level, as before; the dark set under "dark".
int main() {
    std::printf("{");
    printMembers(GridColours::light);
    std::printf(", \"dark\": {");
    printMembers(GridColours::dark);
    std::printf("}}\n");
    return 0;
}
