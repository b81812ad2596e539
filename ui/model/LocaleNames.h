// Weekday names for the grid header.
// They follow the user's locale when it is Chinese; any other locale gets the Chinese
// forms, since the calendar's texts are Chinese.
#pragma once

#include <QString>

namespace LocaleNames {
QString weekdayName(int weekday);  // 1 = Sunday .. 7 = Saturday, e.g. "星期日"
}  // namespace LocaleNames
