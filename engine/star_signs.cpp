// Western star signs of a Gregorian month and day.
#include "engine/clsDate.h"

#include "engine/calendar_days.h"

#include <array>
#include <string_view>

namespace {

struct SignRange {
    int32_t firstMonth, firstDay, lastMonth, lastDay;
    std::string_view name;
    std::string_view description;
};

// Inclusive ranges on the days of the leap year 2000; 摩蝎 spans the turn of the year.
constexpr std::array<SignRange, 13> kSigns = {{
    {3, 21, 4, 19, "白羊", "阳性、火象星座，守护行星：火星"},
    {4, 20, 5, 20, "金牛", "阴性、地象星座，守护行星：金星"},
    {5, 21, 6, 21, "双子", "阳性、风象星座，守护行星：水星"},
    {6, 22, 7, 22, "巨蟹", "阴性、水象星座守护行星：月亮"},
    {7, 23, 8, 22, "狮子", "阳性、火象星座，守护行星：太阳"},
    {8, 23, 9, 22, "处女", "阴性、土象星座，守护行星：水星"},
    {9, 23, 10, 23, "天平", "阳性、风象星座，守护行星：金星"},
    {10, 24, 11, 21, "天蝎", "阴性、水象星座，守护行星：冥王星(传统上为火星)"},
    {11, 22, 12, 21, "射手", "阳性、火象星座，守护行星：木星"},
    {12, 22, 12, 31, "摩蝎", "阴性、土象星座，守护行星：土星"},
    {1, 1, 1, 19, "摩蝎", "阴性、土象星座，守护行星：土星"},
    {1, 20, 2, 18, "水瓶", "阳性、风象星座,守护行星：天王星(传统上为土星)"},
    {2, 19, 3, 20, "双鱼", "阴性、水象星座，守护行星：海王星"},
}};

// The sign whose range holds the date in 2000, or nullptr when m and d form no date
// of that year (the answer would otherwise depend on how far the day carried).
const SignRange* signOf(int32_t m, int32_t d) {
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return nullptr;
    const int64_t x = calendar_days::dayNumber(2000, m, d);
    if (calendar_days::fromDayNumber(x).month != m)
        return nullptr;
    for (const SignRange& sign : kSigns) {
        int64_t low = calendar_days::dayNumber(2000, sign.firstMonth, sign.firstDay);
        int64_t high = calendar_days::dayNumber(2000, sign.lastMonth, sign.lastDay);
        if (low <= x && x <= high)
            return &sign;
    }
    return nullptr;
}

}  // namespace

std::string clsDate::Constellation(int32_t m, int32_t d) const {
    const SignRange* sign = signOf(m, d);
    return sign ? std::string(sign->name) : std::string();
}

std::string clsDate::Constellation2(int32_t m, int32_t d) const {
    const SignRange* sign = signOf(m, d);
    return sign ? std::string(sign->description) : std::string();
}
