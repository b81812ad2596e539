// Weekday and month names for the grid header, the title and the day information.
// They follow the user's locale when it is Chinese; any other locale gets the Chinese
// forms, since the calendar's texts are Chinese and a lunar month has no English name.
#pragma once

#include <QString>

namespace LocaleNames {
QString weekdayName(int weekday);  // 1 = Sunday .. 7 = Saturday, e.g. "星期日"
QString monthName(int month);      // 1 .. 12, e.g. "一月"; empty outside
}  // namespace LocaleNames
