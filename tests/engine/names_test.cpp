/*
 * Checks the Chinese text that clsDate produces for years, months, days, weekdays, numbers, eras
 * and star signs, and its test for today's date. Many of these methods work from their arguments
 * alone, so one unset object serves a whole table of cases. Weekday names and lMonthName read the
 * stored date, and there each row sets up its own object. IsToday depends on the clock and the
 * time zone, so its test pins the zone and reads the clock before and after the calls.
 */
#include "engine/clsDate.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

// The sixty-year cycle is counted from 1864 and the animals from 1900. For 2024 the distance is
// 160: remainder 0 by ten gives 甲 and remainder 4 by twelve gives 辰. The animal comes from 124,
// which also leaves 4 by twelve, so 龙.
TEST(CycleNames, GanZhiAndAnimals) {
    clsDate d;
    struct Case {
        int year;
        const char* ganzhi;
        const char* animal;
    } cases[] = {
        {1864, "甲子", ""}, {1900, "庚子", "鼠"}, {1901, "辛丑", "牛"}, {1923, "癸亥", "猪"},
        {1924, "甲子", "鼠"}, {1984, "甲子", "鼠"}, {2023, "癸卯", "兔"}, {2024, "甲辰", "龙"},
        {2049, "己巳", "蛇"}, {1911, "辛亥", "猪"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.GanZhi(c.year), c.ganzhi) << c.year;
        // An empty animal in a row means that YearAttribute is not checked for that year.
        if (*c.animal) {
            EXPECT_EQ(d.YearAttribute(c.year), c.animal) << c.year;
        }
    }
    // Negative remainders fall outside the tables.
    EXPECT_THROW((void)d.GanZhi(1863), std::out_of_range);
    // 1899 is one year before the animals' start, so its remainder is -1.
    EXPECT_THROW((void)d.YearAttribute(1899), std::out_of_range);
    EXPECT_EQ(d.GanZhi(1804), "甲子");  // a whole number of cycles back gives remainder 0
}

TEST(CycleNames, LunarDayNames) {
    clsDate d;
    // The position in the array is the day. 10, 20 and 30 break the pattern of a tens sign and a
    // unit: 11 is 十一 but 10 is 初十, and 21 is 廿一 but 20 is 二十.
    const char* expected[] = {"",     "初一", "初二", "初三", "初四", "初五", "初六", "初七",
                              "初八", "初九", "初十", "十一", "十二", "十三", "十四", "十五",
                              "十六", "十七", "十八", "十九", "二十", "廿一", "廿二", "廿三",
                              "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
    for (int day = 0; day <= 30; ++day)
        EXPECT_EQ(d.CDayStr(day), expected[day]) << day;
    EXPECT_EQ(d.CDayStr(31), "卅一");
    // Days above 30 are not lunar days, yet they are answered up to 49. Here the tens digit 4
    // gives an ideographic space and the unit gives 五; from 50 on the call throws.
    EXPECT_EQ(d.CDayStr(45), "\u3000五");
    EXPECT_THROW((void)d.CDayStr(-1), std::out_of_range);
    EXPECT_THROW((void)d.CDayStr(50), std::out_of_range);
}

TEST(CycleNames, LunarMonthNames) {
    const char* regular[] = {"正月", "二月", "三月", "四月", "五月", "六月",
                             "七月", "八月", "九月", "十月", "冬月", "腊月"};
    // The names are the calendar's own, whatever the process locale says.
    for (const char* locale : {"C", "zh_CN.UTF-8", "en_US.UTF-8"}) {
        // setlocale returns null for a locale that is not installed, and that one is skipped. "C"
        // always exists, so the names are checked at least once.
        if (!std::setlocale(LC_ALL, locale))
            continue;
        for (int m = 1; m <= 12; ++m) {
            EXPECT_EQ(LunarMonthName(m, false), regular[m - 1]) << m << " " << locale;
            EXPECT_EQ(LunarMonthName(m, true), std::string("闰") + regular[m - 1]) << m << " " << locale;
        }
    }
    // The locale belongs to the whole process, so it is put back to the "C" that a program starts
    // with before other tests run.
    std::setlocale(LC_ALL, "C");
    // A number that is no month gives an empty name even with the leap flag, never a lone 闰.
    for (int m : {0, 13, -1, 2147483647}) {
        EXPECT_EQ(LunarMonthName(m, false), "") << m;
        EXPECT_EQ(LunarMonthName(m, true), "") << m;
    }

    // The month number alone does not decide the name: 1900-1-30 reads as lunar month 1, day 0,
    // and must still give an empty string.
    struct Case {
        int y, m, d;
        const char* name;
    } cases[] = {
        {2020, 5, 23, "闰四月"}, {2020, 4, 23, "四月"}, {2033, 12, 22, "闰冬月"},
        {2024, 2, 10, "正月"},   {2024, 2, 9, "腊月"},  {2023, 12, 13, "冬月"},
        {2050, 4, 21, "闰三月"}, {2101, 1, 28, "腊月"},
        {1900, 1, 30, ""},      {2101, 1, 29, ""},     // outside the lunar tables
    };
    for (const Case& c : cases) {
        clsDate d;
        d.sInitDate(c.y, c.m, c.d);
        EXPECT_EQ(d.lMonthName(), c.name) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_EQ(clsDate().lMonthName(), "");
}

// Numbers run from 1 for Sunday to 7 for Saturday, so 星期三 goes with 4 and not with 3.
TEST(CycleNames, WeekdayNames) {
    struct Case {
        int y, m, d;
        int weekday;
        const char* name;
    } cases[] = {
        {2000, 1, 1, 7, "星期六"}, {2024, 2, 10, 7, "星期六"}, {2024, 5, 1, 4, "星期三"},
        {2024, 1, 15, 2, "星期一"}, {2024, 1, 14, 1, "星期日"}, {1900, 1, 31, 4, "星期三"},
        {2024, 1, 16, 3, "星期二"}, {2024, 1, 18, 5, "星期四"}, {2024, 1, 19, 6, "星期五"},
    };
    for (const Case& c : cases) {
        clsDate d;
        d.sInitDate(c.y, c.m, c.d);
        EXPECT_EQ(d.sWeekDay(), c.weekday) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(d.sWeekDayStr(), c.name) << c.y << "-" << c.m << "-" << c.d;
    }
    // An unset object stands at day 0, which was a Saturday, so it has a weekday name although it
    // has no date.
    EXPECT_EQ(clsDate().sWeekDayStr(), "星期六");
}

namespace {

// Pins the process's time zone for one test and puts the old one back.
class PinnedTimeZone {
public:
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // once the variable is changed.
    explicit PinnedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        set(zone);
    }
    // Runs when an ASSERT leaves the test early too, so the pinned zone does not leak into later
    // tests.
    ~PinnedTimeZone() { set(old_ ? old_->c_str() : nullptr); }
    // A copy would restore the variable a second time, perhaps while another object still pins it.
    PinnedTimeZone(const PinnedTimeZone&) = delete;
    PinnedTimeZone& operator=(const PinnedTimeZone&) = delete;

private:
    static void set(const char* zone) {
#ifdef _WIN32
        // On Windows an empty value removes the variable, so null and "" come to the same thing
        // here.
        _putenv_s("TZ", zone ? zone : "");
        _tzset();
#else
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        // The C library keeps the zone it has already read; without this call local times could
        // still use the old one.
        tzset();
#endif
    }
    // Empty when TZ was not set at all. Elsewhere than on Windows that differs from TZ set to an
    // empty string, so the destructor has to unset it.
    std::optional<std::string> old_;
};

}  // namespace

// Today is the date of the local clock. The expected day is read independently, from the
// system clock moved by the zone's fixed offset. The two zones are 26 hours apart, so
// their dates always differ and at least one differs from the UTC date: a clock read in
// UTC, or with the wrong sign of the offset, fails one of them.
TEST(CycleNames, IsTodayIsTheLocalDate) {
    using namespace std::chrono;
    // The two members carry opposite signs for the same zone: "XXX-14" is 14 hours ahead of UTC,
    // hence an offset of +14.
    struct Zone {
        const char* tz;  // POSIX form: the offset is west of UTC
        hours offset;    // east of UTC
    } zones[] = {{"XXX-14", hours{14}}, {"YYY+12", hours{-12}}};
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.tz);
        const PinnedTimeZone pinned(zone.tz);
        // Adds the offset to the UTC instant and rounds down to whole days, which gives the local
        // date without asking the C library for the zone.
        const auto localDay = [&] { return floor<days>(system_clock::now() + zone.offset); };
        const auto parts = [](sys_days day) {
            const year_month_day ymd{day};
            return std::array<int, 3>{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
        };
        // Never given a date, because IsToday compares its arguments with the clock and not with
        // the object's own fields.
        const clsDate date;
        // Repeats at most once. A second change of day within moments is not expected, so the
        // second round is judged as it stands.
        for (int attempt = 0;; ++attempt) {
            const sys_days day = localDay();
            const auto [y, m, d] = parts(day);
            const auto [py, pm, pd] = parts(day - days{1});
            const auto [ny, nm, nd] = parts(day + days{1});
            const bool today = date.IsToday(y, m, d);
            const bool yesterday = date.IsToday(py, pm, pd);
            const bool tomorrow = date.IsToday(ny, nm, nd);
            // Wraps December to January of the same year, so the month always differs while year
            // and day stay the same. This catches a comparison that leaves out the month.
            const bool nextMonth = date.IsToday(y, m % 12 + 1, d);
            const bool nextYear = date.IsToday(y + 1, m, d);
            // Has to come before the expectations: if midnight passed between the two readings,
            // the answers may belong to different days.
            if (localDay() != day && attempt == 0)
                continue;  // the local midnight passed between the readings
            EXPECT_TRUE(today) << y << "-" << m << "-" << d;
            EXPECT_FALSE(yesterday);
            EXPECT_FALSE(tomorrow);
            EXPECT_FALSE(nextMonth);
            EXPECT_FALSE(nextYear);
            break;
        }
    }
}

// Digits are read in groups of four from the right, with 万 and 亿 after the higher groups. Zeros
// between written digits shrink to one 零 and trailing zeros write nothing: 100010 splits into 10
// and 0010 and gives 一十万零一十. Ten keeps its leading 一, and zero gives an empty string.
TEST(Numerals, UpNumber) {
    clsDate d;
    struct Case {
        const char* digits;
        const char* words;
    } cases[] = {
        {"0", ""},
        {"", ""},
        {"   ", ""},
        {" 7 ", "七"},
        {"10", "一十"},
        {"11", "一十一"},
        {"20", "二十"},
        {"100", "一百"},
        {"101", "一百零一"},
        {"110", "一百一十"},
        {"1010", "一千零一十"},
        {"1001", "一千零一"},
        {"10001", "一万零一"},
        {"100000", "一十万"},
        {"100010", "一十万零一十"},
        {"12345678", "一千二百三十四万五千六百七十八"},
        {"50000000", "五千万"},
        {"x", ""},  // a character other than a digit counts as zero
        // Past eight digits: a 万 group of zeros writes no 万.
        {"100000000", "一亿"},
        {"100000001", "一亿零一"},
        {"123456789", "一亿二千三百四十五万六千七百八十九"},
        {"1000000000", "一十亿"},
        {"100010000", "一亿零一万"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.UpNumber(c.digits), c.words) << '"' << c.digits << '"';
}

// Each era counts from the year before its first, so 1901 is 1901 - 1874 = 27, and a first year is
// written 元年 instead of 一年. From 1950 the number is the distance from 1949, with 2000 as an
// exception that has its own text; 2001 goes on with 52. The numerals follow UpNumber's style, as
// 一十 for 1921 shows.
TEST(Numerals, Era) {
    clsDate d;
    struct Case {
        int year;
        const char* era;
    } cases[] = {
        {1800, "未知"},
        {1874, "未知"},
        {1875, "清朝光绪元年"},
        {1876, "清朝光绪二年"},
        {1901, "清朝光绪二十七年"},
        {1908, "清朝光绪三十四年"},
        {1909, "清朝宣统元年"},
        {1910, "清朝宣统二年"},
        {1911, "清朝宣统三年"},
        {1912, "中华民国元年"},
        {1913, "中华民国二年"},
        {1921, "中华民国一十年"},
        {1948, "中华民国三十七年"},
        {1949, "中华人民共和国成立了"},
        {1950, "中华人民共和国成立一周年"},
        {1959, "中华人民共和国成立一十周年"},
        {1999, "中华人民共和国成立五十周年"},
        {2000, "千禧年"},
        {2001, "中华人民共和国成立五十二周年"},
        {2049, "中华人民共和国成立一百周年"},
        {2059, "中华人民共和国成立一百一十周年"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.Era(c.year), c.era) << c.year;
}

// Each border is tested from both sides, the last day of one sign and the first of the next. 摩蝎
// runs over the turn of the year, from 12-22 to 1-19, so a simple comparison of first and last day
// does not cover it.
TEST(StarSigns, Borders) {
    clsDate d;
    struct Case {
        int m, day;
        const char* sign;
    } cases[] = {
        {3, 20, "双鱼"}, {3, 21, "白羊"}, {4, 19, "白羊"}, {4, 20, "金牛"}, {5, 20, "金牛"},
        {5, 21, "双子"}, {6, 21, "双子"}, {6, 22, "巨蟹"}, {7, 22, "巨蟹"}, {7, 23, "狮子"},
        {8, 22, "狮子"}, {8, 23, "处女"}, {9, 22, "处女"}, {9, 23, "天平"}, {10, 23, "天平"},
        {10, 24, "天蝎"}, {11, 21, "天蝎"}, {11, 22, "射手"}, {12, 21, "射手"}, {12, 22, "摩蝎"},
        {12, 31, "摩蝎"}, {1, 1, "摩蝎"}, {1, 19, "摩蝎"}, {1, 20, "水瓶"}, {2, 18, "水瓶"},
        {2, 19, "双鱼"}, {2, 29, "双鱼"},
        // Not a date of the year 2000: no sign.
        {2, 30, ""}, {13, 1, ""}, {0, 10, ""}, {4, 31, ""}, {1, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.Constellation(c.m, c.day), c.sign) << c.m << "-" << c.day;
        // The description must be empty exactly when the sign is, so both methods have to agree on
        // which dates exist.
        EXPECT_EQ(d.Constellation2(c.m, c.day).empty(), *c.sign == 0) << c.m << "-" << c.day;
    }
}

// Compares the whole text, punctuation included, and that varies between signs: the text for 7-1
// has no comma before 守护行星. The dates 1-10 and 12-25 must give the same text, as they share the
// sign that spans the new year.
TEST(StarSigns, Descriptions) {
    clsDate d;
    EXPECT_EQ(d.Constellation2(2, 29), "阴性、水象星座，守护行星：海王星");
    EXPECT_EQ(d.Constellation2(12, 25), "阴性、土象星座，守护行星：土星");
    EXPECT_EQ(d.Constellation2(1, 10), d.Constellation2(12, 25));
    EXPECT_EQ(d.Constellation2(7, 1), "阴性、水象星座守护行星：月亮");
    EXPECT_EQ(d.Constellation2(2, 1), "阳性、风象星座,守护行星：天王星(传统上为土星)");
    EXPECT_EQ(d.Constellation2(11, 1), "阴性、水象星座，守护行星：冥王星(传统上为火星)");
}
