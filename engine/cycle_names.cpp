// Stem-branch years, zodiac animals, lunar day names, weekday names and today.
#include "engine/clsDate.h"

#include "engine/calendar_days.h"
#include "engine/tables.h"

#include <ctime>

using calendar_tables::at;

std::string clsDate::GanZhi(int32_t num) const {
    // The sexagenary cycle is anchored at 1864, a 甲子 year; C++ remainders keep the
    // sign of the dividend, so years before 1864 fall outside the tables.
    int64_t r = (int64_t{num} - 1864) % 60;
    std::string name(at(calendar_tables::Gan, r % 10));
    name += at(calendar_tables::Zhi, r % 12);
    return name;
}

std::string clsDate::YearAttribute(int32_t Y) const {
    return std::string(at(calendar_tables::Animals, (int64_t{Y} - 1900) % 12));
}

std::string clsDate::CDayStr(int32_t d) const {
    switch (d) {
    case 0:
        return {};  // a date that was never set
    case 10:
        return "初十";
    case 20:
        return "二十";
    case 30:
        return "三十";
    default:
        break;
    }
    std::string name(at(calendar_tables::DayPrefixes, d / 10));
    name += at(calendar_tables::ChineseDigits, d % 10);
    return name;
}

std::string clsDate::sWeekDayStr() const {
    // ChineseDigits starts with 日, so weekday w is entry w - 1.
    std::string name = "星期";
    name += calendar_tables::ChineseDigits[static_cast<std::size_t>(sWeekDay() - 1)];
    return name;
}

bool clsDate::IsToday(int32_t Y, int32_t m, int32_t d) const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return Y == local.tm_year + 1900 && m == local.tm_mon + 1 && d == local.tm_mday;
}

std::string LunarMonthName(int32_t month, bool leap) {
    if (month < 1 || month > 12)
        return {};
    std::string name = leap ? "闰" : "";
    name += calendar_tables::LunarMonthNames[static_cast<std::size_t>(month - 1)];
    return name;
}

std::string clsDate::lMonthName() const {
    return lValid() ? LunarMonthName(lMonth_, isLeap_) : std::string();
}
