// Fixed tables of the calendar engine. Internal to engine/ and its tests.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace calendar_tables {

// The tables are constexpr with internal linkage, not inline: compilers leave inline
// (COMDAT) variables without AddressSanitizer's guard zones, and a read past the end
// of a table would then go unseen by the sanitizer builds and the fuzzer.

// One record per lunar year 1900..2100, index = year - 1900; index 201 (2101) is 0.
//   bits 0-3   leap month number 1..12, 0 = no leap month (it follows the regular month)
//   bits 4-15  regular month m has 30 days when bit (16 - m) is set, else 29
//   bit 16     the leap month has 30 days
//   bit 20     always 1, read by nothing
// Months begin on the day of the new moon and the leap month is the first month without a
// principal term. From 1929 on the day is that of Beijing time (UTC+8); before 1929 the
// rows follow the historical tables, which put three months on the day of the new moon in
// Beijing local mean time (UTC+7:45:40), a day before UTC+8 would: 1914-11-17, 1916-02-03
// and 1920-11-10 (the new moons fell at 00:01, 00:05 and 00:04 UTC+8); every other month
// of those years begins on its UTC+8 day. Solar terms are UTC+8 throughout. 1933, 1954,
// 1956, 1978, 1996 and 2033 carry the values that agree day by day with the Hong Kong
// Observatory's tables. The rows are written by tests/oracle/derive.mjs from
// lunar-javascript 1.7.7, which stops when a row already here comes out different; the
// conventions were checked against new moons computed by tests/oracle/derive-disputed.mjs.
constexpr std::array<int32_t, 202> LunarYearInfo = {
    0x104BD8, 0x104AE0, 0x10A570, 0x1054D5, 0x10D260, 0x10D950, 0x116554, 0x1056A0, 0x109AD0, 0x1055D2,  // 1900
    0x104AE0, 0x10A5B6, 0x10A4D0, 0x10D250, 0x11D255, 0x10B540, 0x10D6A0, 0x10ADA2, 0x1095B0, 0x114977,  // 1910
    0x104970, 0x10A4B0, 0x10B4B5, 0x106A50, 0x106D40, 0x11AB54, 0x102B60, 0x109570, 0x1052F2, 0x104970,  // 1920
    0x106566, 0x10D4A0, 0x10EA50, 0x116A95, 0x105AD0, 0x102B60, 0x1186E3, 0x1092E0, 0x11C8D7, 0x10C950,  // 1930
    0x10D4A0, 0x11D8A6, 0x10B550, 0x1056A0, 0x11A5B4, 0x1025D0, 0x1092D0, 0x10D2B2, 0x10A950, 0x10B557,  // 1940
    0x106CA0, 0x10B550, 0x115355, 0x104DA0, 0x10A5B0, 0x114573, 0x1052B0, 0x10A9A8, 0x10E950, 0x106AA0,  // 1950
    0x10AEA6, 0x10AB50, 0x104B60, 0x10AAE4, 0x10A570, 0x105260, 0x10F263, 0x10D950, 0x105B57, 0x1056A0,  // 1960
    0x1096D0, 0x104DD5, 0x104AD0, 0x10A4D0, 0x10D4D4, 0x10D250, 0x10D558, 0x10B540, 0x10B6A0, 0x1195A6,  // 1970
    0x1095B0, 0x1049B0, 0x10A974, 0x10A4B0, 0x10B27A, 0x106A50, 0x106D40, 0x10AF46, 0x10AB60, 0x109570,  // 1980
    0x104AF5, 0x104970, 0x1064B0, 0x1074A3, 0x10EA50, 0x106B58, 0x105AC0, 0x10AB60, 0x1096D5, 0x1092E0,  // 1990
    0x10C960, 0x10D954, 0x10D4A0, 0x10DA50, 0x107552, 0x1056A0, 0x10ABB7, 0x1025D0, 0x1092D0, 0x10CAB5,  // 2000
    0x10A950, 0x10B4A0, 0x10BAA4, 0x10AD50, 0x1055D9, 0x104BA0, 0x10A5B0, 0x115176, 0x1052B0, 0x10A930,  // 2010
    0x107954, 0x106AA0, 0x10AD50, 0x105B52, 0x104B60, 0x10A6E6, 0x10A4E0, 0x10D260, 0x10EA65, 0x10D530,  // 2020
    0x105AA0, 0x1076A3, 0x1096D0, 0x104AFB, 0x104AD0, 0x10A4D0, 0x11D0B6, 0x10D250, 0x10D520, 0x10DD45,  // 2030
    0x10B5A0, 0x1056D0, 0x1055B2, 0x1049B0, 0x10A577, 0x10A4B0, 0x10AA50, 0x11B255, 0x106D20, 0x10ADA0,  // 2040
    0x114B63, 0x109370, 0x1049F8, 0x104970, 0x1064B0, 0x1168A6, 0x10EA50, 0x106B20, 0x11A6C4, 0x10AAE0,  // 2050
    0x1092E0, 0x10D2E3, 0x10C960, 0x10D557, 0x10D4A0, 0x10DA50, 0x105D55, 0x1056A0, 0x10A6D0, 0x1055D4,  // 2060
    0x1052D0, 0x10A9B8, 0x10A950, 0x10B4A0, 0x10B6A6, 0x10AD50, 0x1055A0, 0x10ABA4, 0x10A5B0, 0x1052B0,  // 2070
    0x10B273, 0x106930, 0x107337, 0x106AA0, 0x10AD50, 0x114B55, 0x104B60, 0x10A570, 0x1054E4, 0x10D160,  // 2080
    0x10E968, 0x10D520, 0x10DAA0, 0x116AA6, 0x1056D0, 0x104AE0, 0x10A9D4, 0x10A2D0, 0x10D150, 0x10F252,  // 2090
    0x10D520, 0,                                                                                         // 2100
};

// Length of a lunar year as its record implies: 348, plus one per 30-day regular
// month, plus the leap month's 29 or 30 days.
constexpr int32_t yearLengthOf(int32_t info) {
    int32_t days = 348;
    for (int bit = 4; bit <= 15; ++bit)
        days += (info >> bit) & 1;
    if ((info & 0xF) != 0)
        days += (info & 0x10000) ? 30 : 29;
    return info == 0 ? 0 : days;
}

constexpr std::array<int32_t, 202> LunarYearDays = [] {
    std::array<int32_t, 202> days{};
    for (std::size_t i = 0; i < 201; ++i)
        days[i] = yearLengthOf(LunarYearInfo[i]);
    return days;
}();

// Day number (days since 1899-12-30) of the first day of each lunar year 1900..2101:
// the year lengths summed, so finding a year is a search rather than a walk.
constexpr std::array<int32_t, 202> LunarYearStart = [] {
    std::array<int32_t, 202> start{};
    start[0] = 32;  // 1900-01-31
    for (std::size_t i = 0; i < 201; ++i)
        start[i + 1] = start[i] + LunarYearDays[i];
    return start;
}();

static_assert(LunarYearStart[150] == 54811);  // 2050-01-23
static_assert(LunarYearStart[201] == 73444);  // 2101-01-29
static_assert(LunarYearDays[0] == 384 && LunarYearDays[1] == 354 && LunarYearDays[149] == 355 &&
              LunarYearDays[200] == 354);
static_assert([] {
    int32_t sum = 0;
    for (int32_t d : LunarYearDays)
        sum += d;
    return sum;
}() == 73412);

constexpr std::array<std::string_view, 10> Gan = {"甲", "乙", "丙", "丁", "戊",
                                                         "己", "庚", "辛", "壬", "癸"};
constexpr std::array<std::string_view, 12> Zhi = {"子", "丑", "寅", "卯", "辰", "巳",
                                                         "午", "未", "申", "酉", "戌", "亥"};
constexpr std::array<std::string_view, 12> Animals = {"鼠", "牛", "虎", "兔", "龙", "蛇",
                                                             "马", "羊", "猴", "鸡", "狗", "猪"};

constexpr std::array<std::string_view, 24> SolarTermNames = {
    "小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
    "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

// Offset of each term within a mean tropical year, in minutes from 小寒.
constexpr std::array<int32_t, 24> SolarTermMinutes = {
    0,      21208,  42467,  63836,  85337,  107014, 128867, 150921, 173149, 195551, 218072, 240693,
    263343, 285989, 308563, 331033, 353350, 375494, 397447, 419210, 440795, 462224, 483532, 504758};

// Traditional names of the lunar months 1..12.
constexpr std::array<std::string_view, 12> LunarMonthNames = {
    "正月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "冬月", "腊月"};

constexpr std::array<std::string_view, 11> ChineseDigits = {
    "日", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
// Tens prefixes of lunar day names; entry 4 is the ideographic space U+3000.
constexpr std::array<std::string_view, 5> DayPrefixes = {"初", "十", "廿", "卅", "\u3000"};

// The years in which one name of a festival row applies; 0 leaves that end open.
struct NameYears {
    int16_t first = 0;
    int16_t last = 0;
};

struct FestivalRow {
    int32_t HolidayMonth;
    int32_t HolidayDay;
    int32_t HolidayFlag;
    std::string_view HolidayName;  // one or more names, separated by single spaces
    // The years of each name, in the order of the names: a commemoration is silent before
    // its event (and after its end), and only that name drops out of a row of several.
    NameYears Years[3] = {};
};

// Gregorian festivals: month, day, 1 = day off, names, years of the names. The first
// matching row with a name in the year wins; its day-off flag belongs to its first name.
constexpr std::array<FestivalRow, 66> SolarFestivals = {{
    {1, 1, 1, "元旦"},
    {2, 2, 0, "世界湿地日", {{1997, 0}}},
    {2, 14, 0, "情人节"},
    {2, 10, 0, "国际气象节"},
    {3, 1, 0, "国际海豹日"},
    {3, 5, 0, "学雷锋纪念日", {{1963, 0}}},
    {3, 8, 0, "妇女节"},
    {3, 12, 0, "植树节 孙中山逝世纪念日", {{0, 0}, {1925, 0}}},
    {3, 14, 0, "国际警察日"},
    {3, 15, 0, "消费者权益日", {{1983, 0}}},
    {3, 17, 0, "中国国医节 国际航海日", {{1929, 0}}},
    {3, 21, 0, "世界森林日 消除种族歧视国际日 世界儿歌日", {{0, 0}, {1966, 0}}},
    {3, 22, 0, "世界水日", {{1993, 0}}},
    {3, 24, 0, "世界防治结核病日", {{1982, 0}}},
    {4, 1, 0, "愚人节"},
    {4, 28, 0, "08'胶济铁路火车相撞", {{2008, 0}}},
    {4, 7, 0, "世界卫生日", {{1950, 0}}},
    {4, 22, 0, "世界地球日", {{1970, 0}}},
    {5, 1, 1, "劳动节"},
    {5, 4, 0, "青年节", {{1939, 0}}},
    {5, 12, 0, "08'汶川地震 护士节", {{2008, 0}}},
    {5, 31, 0, "世界无烟日", {{1989, 0}}},
    {5, 8, 0, "世界红十字日", {{1948, 0}}},
    {5, 12, 0, "国际护士节"},
    {6, 1, 0, "儿童节", {{1950, 0}}},
    {6, 5, 0, "世界环境保护日"},
    {6, 26, 0, "国际禁毒日", {{1988, 0}}},
    {7, 1, 0, "建党节 香港回归纪念 世界建筑日", {{1941, 0}, {1997, 0}, {1985, 0}}},
    {7, 11, 0, "世界人口日", {{1990, 0}}},
    {8, 1, 0, "建军节", {{1933, 0}}},
    {8, 8, 0, "中国男子节 父亲节", {{0, 0}, {1945, 0}}},
    {8, 15, 0, "抗日战争胜利纪念", {{1945, 0}}},
    {9, 9, 0, "毛泽东逝世纪念", {{1976, 0}}},
    {9, 10, 0, "教师节", {{1985, 0}}},
    {9, 18, 0, "九·一八事变纪念日", {{1931, 0}}},
    {9, 28, 0, "孔子诞辰"},
    {9, 20, 0, "国际爱牙日"},
    {9, 27, 0, "世界旅游日", {{1980, 0}}},
    {10, 1, 1, "国庆节 国际音乐日", {{1950, 0}, {1975, 0}}},  // National Day is a day off, like the two days after it
    {10, 2, 1, "国庆节假日", {{1950, 0}}},
    {10, 3, 1, "国庆节假日", {{1999, 0}}},
    {10, 6, 0, "老人节"},
    {10, 24, 0, "联合国日", {{1948, 0}}},
    {11, 12, 0, "孙中山诞辰纪念", {{1866, 0}}},
    {11, 3, 0, "澄星万年历纪念日"},
    {11, 1, 0, "万圣节 国际旅游电影节"},  // All Saints' Day
    {11, 8, 0, "中国记者日", {{2000, 0}}},
    {11, 10, 0, "世界青年日"},
    {11, 14, 0, "世界糖尿病日", {{1991, 0}}},
    {11, 17, 0, "世界学生节", {{1941, 0}}},
    {12, 1, 0, "世界艾滋病日", {{1988, 0}}},
    {12, 3, 0, "世界残疾人日", {{1992, 0}}},
    {12, 20, 0, "澳门回归纪念", {{1999, 0}}},
    {12, 24, 0, "平安夜"},
    {12, 25, 0, "圣诞节"},
    {12, 26, 0, "毛泽东诞辰纪念", {{1893, 0}}},
    {12, 9, 0, "世界足球日"},
    {12, 10, 0, "世界人权日", {{1950, 0}}},
    {12, 13, 0, "南京大屠杀纪念日", {{1937, 0}}},
    {9, 3, 0, "抗日战争胜利日", {{1945, 0}}},
    {9, 21, 0, "国际和平日", {{2002, 0}}},
    {9, 20, 0, "全国爱牙日", {{1989, 0}}},
    {10, 8, 0, "全国高血压日", {{1998, 0}}},
    {10, 15, 0, "国际盲人节(白手杖日)"},
    {10, 16, 0, "世界粮食日", {{1981, 0}}},
    {10, 31, 0, "万圣节前夜"},  // Halloween, the eve of All Saints' Day
}};

// Lunar festivals: lunar month, lunar day, 1 = day off, name. They belong to the regular
// months only: a day of a leap month has none. The north keeps 小年 on 腊月廿三, the
// south on 廿四; each day is named as it is kept.
constexpr std::array<FestivalRow, 13> LunarFestivals = {{
    {1, 1, 1, "春节"},
    {1, 15, 0, "元宵节"},
    {2, 2, 0, "龙抬头"},
    {5, 5, 1, "端午节"},
    {7, 7, 0, "七夕情人节"},
    {7, 15, 0, "中元节 盂兰盆节"},
    {8, 15, 1, "中秋节"},
    {9, 9, 0, "重阳节"},
    {10, 1, 0, "寒衣节"},
    {10, 15, 0, "下元节"},
    {12, 8, 0, "腊八节"},
    {12, 23, 0, "北方小年"},
    {12, 24, 0, "小年"},
}};

// Week-rule festivals: month, n, weekday (1 = Sunday): the n-th such weekday of the month.
constexpr std::array<FestivalRow, 8> WeekFestivals = {{
    {5, 2, 1, "国际母亲节", {{1908, 0}}},
    {5, 3, 1, "全国助残日", {{1991, 0}}},
    {6, 3, 1, "父亲节", {{1910, 0}}},
    {9, 3, 3, "国际和平日", {{1982, 2001}}},
    {9, 4, 1, "国际聋人节", {{1958, 0}}},
    {10, 1, 2, "国际住房日", {{1986, 0}}},
    {10, 1, 4, "国际减轻自然灾害日", {{1990, 0}}},
    {11, 4, 5, "感恩节", {{1942, 0}}},
}};

// Entry i has only bit i set; entry 31 is the sign bit.
constexpr std::array<int32_t, 32> BitMask = [] {
    std::array<int32_t, 32> mask{};
    for (int i = 0; i < 31; ++i)
        mask[i] = int32_t{1} << i;
    mask[31] = INT32_MIN;
    return mask;
}();

// Checked access: an index outside a table is an error the caller sees.
template <typename T, std::size_t N>
constexpr const T& at(const std::array<T, N>& table, int64_t index) {
    return table.at(static_cast<std::size_t>(index < 0 ? N : index));
}

}  // namespace calendar_tables
