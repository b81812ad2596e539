#include "engine/clsDate.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Gives each case an object of its own, so calls made on one date cannot affect the next.
clsDate at(int y, int m, int d) {
    clsDate date;
    date.sInitDate(y, m, d);
    return date;
}

}  // namespace

// One fixed year keeps the year limits out of this test; GregorianWithinTheirYears covers those.
// The exact comparison also pins the order of names that share a day and the space between them.
TEST(Festivals, Gregorian) {
    struct Case {
        int m, d;
        const char* name;
        bool dayOff;
    } cases[] = {
        {1, 1, "元旦", true},
        {1, 2, "", false},
        {5, 1, "劳动节", true},
        {5, 12, "08'汶川地震 护士节", false},  // the earlier row of the two for 5-12
        {9, 20, "国际爱牙日", false},
        {10, 1, "国庆节 国际音乐日", true},
        {10, 2, "国庆节假日", true},
        {10, 3, "国庆节假日", true},
        {3, 21, "世界森林日 消除种族歧视国际日 世界儿歌日", false},
        {9, 17, "", false},  // 国际和平日 is on 9-21 since 2002
        {9, 21, "国际和平日", false},
        {10, 31, "万圣节前夜", false},
        {11, 1, "万圣节 国际旅游电影节", false},
        {12, 25, "圣诞节", false},
    };
    for (const Case& c : cases) {
        clsDate date = at(2024, c.m, c.d);
        EXPECT_EQ(date.sHoliday(), c.name) << c.m << "-" << c.d;
        EXPECT_EQ(date.sHolidayRecess(), c.dayOff) << c.m << "-" << c.d;
    }
}

// A commemoration is silent outside its years, in the name and in the day-off flag; in a
// row of several names only the bounded one drops out.
TEST(Festivals, GregorianWithinTheirYears) {
    // Most rows pair the last year without a name and the first year with it. 10-1 is silent in
    // 1949 and a day off from 1950, while its second name appears by 1975.
    struct Case {
        int y, m, d;
        const char* name;
        bool dayOff;
    } cases[] = {
        {2007, 5, 12, "护士节", false},           {2008, 5, 12, "08'汶川地震 护士节", false},
        {1901, 5, 12, "护士节", false},           {2007, 4, 28, "", false},
        {2008, 4, 28, "08'胶济铁路火车相撞", false}, {2001, 9, 21, "", false},
        {2002, 9, 21, "国际和平日", false},        {2002, 9, 17, "", false},
        {1996, 7, 1, "建党节 世界建筑日", false},  {1997, 7, 1, "建党节 香港回归纪念 世界建筑日", false},
        {1984, 7, 1, "建党节", false},             {1920, 7, 1, "", false},
        {1949, 10, 1, "", false},                 {1950, 10, 1, "国庆节", true},
        {1975, 10, 1, "国庆节 国际音乐日", true},   {1949, 10, 2, "", false},
        {1950, 10, 2, "国庆节假日", true},          {1998, 10, 3, "", false},
        {1999, 10, 3, "国庆节假日", true},          {1998, 12, 20, "", false},
        {1999, 12, 20, "澳门回归纪念", false},      {1924, 3, 12, "植树节", false},
        {1925, 3, 12, "植树节 孙中山逝世纪念日", false},
    };
    for (const Case& c : cases) {
        clsDate date = at(c.y, c.m, c.d);
        EXPECT_EQ(date.sHoliday(), c.name) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(date.sHolidayRecess(), c.dayOff) << c.y << "-" << c.m << "-" << c.d;
    }
}

// Month 0 and day 0 must match no festival, so the getters can be called before a date is set.
TEST(Festivals, UnsetObjectHasNone) {
    clsDate never;
    EXPECT_EQ(never.sHoliday(), "");
    EXPECT_EQ(never.lHoliday(), "");
    EXPECT_EQ(never.wHoliday(), "");
    EXPECT_FALSE(never.sHolidayRecess());
    EXPECT_FALSE(never.lHolidayRecess());
}

TEST(Festivals, Lunar) {
    struct Case {
        int y, m, d;
        const char* name;
        bool dayOff;
    } cases[] = {
        {2024, 2, 10, "春节", true},     {2024, 2, 24, "元宵节", false},
        {2024, 6, 10, "端午节", true},   {2024, 9, 17, "中秋节", true},
        {2024, 8, 10, "七夕情人节", false}, {2024, 10, 11, "重阳节", false},
        {2024, 2, 3, "小年", false},     {2024, 1, 18, "腊八节", false},
        {2009, 5, 28, "端午节", true},
        {2024, 2, 9, "除夕", false},     // 12-30 of a 30-day twelfth month
        {2024, 2, 8, "", false},         // 12-29 of the same month
        {2025, 1, 28, "除夕", false},    // 12-29 of a 29-day month
        {2019, 2, 3, "", false},
        {2050, 1, 22, "除夕", false},
        {2101, 1, 28, "除夕", false},    // the last day of the tables
        {2100, 2, 9, "春节", true},
        {2024, 3, 1, "", false},
        {2024, 3, 11, "龙抬头", false},  // 二月初二
        {2023, 2, 21, "龙抬头", false},  // 2023 also has a 闰二月, whose 初二 (03-23) has none
        {2023, 3, 23, "", false},
        {2024, 11, 1, "寒衣节", false},  // 十月初一
        {2024, 11, 15, "下元节", false}, // 十月十五
        {2025, 11, 20, "寒衣节", false},
        {2025, 12, 4, "下元节", false},
        {2025, 1, 22, "北方小年", false}, // 腊月廿三, the day before 小年
        {2025, 1, 23, "小年", false},
        {2024, 2, 2, "北方小年", false},
    };
    for (const Case& c : cases) {
        clsDate date = at(c.y, c.m, c.d);
        EXPECT_EQ(date.lHoliday(), c.name) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(date.lHolidayRecess(), c.dayOff) << c.y << "-" << c.m << "-" << c.d;
    }
}

// The festivals belong to the regular month: the same day of a leap month has none.
TEST(Festivals, NoneInALeapMonth) {
    struct Case {
        int leapY, leapM, leapD;     // a day of a leap month
        int y, m, d;                 // the same lunar day of the regular month
        const char* name;
        bool dayOff;
    } cases[] = {
        {2028, 6, 27, 2028, 5, 28, "端午节", true},      {2009, 6, 27, 2009, 5, 28, "端午节", true},
        {2014, 11, 1, 2014, 10, 2, "重阳节", false},     {2006, 8, 30, 2006, 7, 31, "七夕情人节", false},
        {2006, 9, 7, 2006, 8, 8, "中元节 盂兰盆节", false}, {1995, 10, 9, 1995, 9, 9, "中秋节", true},
    };
    for (const Case& c : cases) {
        clsDate leap = at(c.leapY, c.leapM, c.leapD);
        // Guards the data: if the first date were not in a leap month, the empty name below would
        // prove nothing.
        ASSERT_TRUE(leap.IsLeap()) << c.leapY << "-" << c.leapM << "-" << c.leapD;
        EXPECT_EQ(leap.lHoliday(), "") << c.leapY << "-" << c.leapM << "-" << c.leapD;
        EXPECT_FALSE(leap.lHolidayRecess()) << c.leapY << "-" << c.leapM << "-" << c.leapD;
        clsDate regular = at(c.y, c.m, c.d);
        ASSERT_FALSE(regular.IsLeap());
        // With month and day equal in both objects, the leap flag is the lunar field left to
        // explain why one has a festival and the other has none.
        EXPECT_EQ(regular.lMonth(), leap.lMonth());
        EXPECT_EQ(regular.lDay(), leap.lDay());
        EXPECT_EQ(regular.lHoliday(), c.name) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(regular.lHolidayRecess(), c.dayOff) << c.y << "-" << c.m << "-" << c.d;
    }
}

// The lHoliday call comes first because the later lines look for its side effects. 2019-2-3 is
// lunar 12-29 of a 30-day month, where finding out whether the year ends must not move the object
// to the next day.
TEST(Festivals, NewYearsEveLeavesTheDateAlone) {
    clsDate date = at(2019, 2, 3);
    EXPECT_EQ(date.lHoliday(), "");
    EXPECT_EQ(date.lSolarTerm(), "");  // still 2019-02-03, not the 立春 of the next day
    EXPECT_EQ(date.sDay(), 3);
    EXPECT_EQ(date.lDay(), 29);
    EXPECT_EQ(at(2019, 2, 4).lSolarTerm(), "立春");
}

// The nth weekday is counted by occurrence, which for day d is (d - 1) / 7 + 1. Second Sundays
// therefore fall on days 8 to 14, and the rows 2016-5-8 and 2023-5-14 take both ends. 2023-11-30
// is a fifth Thursday, so the rule for the fourth leaves it empty. Other empty rows fit the
// weekday but not the years: 1941-11-27 is a fourth Thursday one year too early.
TEST(Festivals, WeekRuleIsTheNthWeekdayOfTheMonth) {
    struct Case {
        int y, m, d;
        const char* name;
    } cases[] = {
        {2016, 5, 8, "国际母亲节"},  {2023, 5, 14, "国际母亲节"}, {2024, 5, 12, "国际母亲节"},
        {2016, 5, 15, "全国助残日"}, {2016, 5, 1, ""},            {2016, 5, 22, ""},
        {2023, 11, 23, "感恩节"},    {2024, 11, 28, "感恩节"},    {2016, 11, 24, "感恩节"},
        {2023, 11, 30, ""},          {2023, 10, 2, "国际住房日"},  {2023, 10, 4, "国际减轻自然灾害日"},
        {2023, 10, 9, ""},           {2024, 9, 17, ""},           {2024, 9, 24, ""},
        // 国际和平日 was the third Tuesday of September from 1982 to 2001.
        {2001, 9, 18, "国际和平日"},  {1982, 9, 21, "国际和平日"},  {1981, 9, 15, ""},
        {2002, 9, 17, ""},           {1941, 11, 27, ""},           {1942, 11, 26, "感恩节"},
        {2024, 6, 16, "父亲节"},     {2024, 9, 22, "国际聋人节"},  {2024, 5, 13, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.y, c.m, c.d).wHoliday(), c.name) << c.y << "-" << c.m << "-" << c.d;
}

// A week rule names at most one day a year, and exactly one in the years when every rule
// applies (1991..2001).
TEST(Festivals, EveryWeekRuleOncePerYear) {
    clsDate date;
    for (int y = 1901; y <= 2100; ++y) {
        std::map<std::string, int> seen;
        // 366 steps cover a leap year; in other years the last step is January 1 of the next year,
        // which has no week rule.
        for (int n = 0; n < 366; ++n) {
            // Passes each date as a day of January and lets it carry: in 2023, n = 133 gives day
            // 134, which is May 14. sMonth still reads 1 then, so wHoliday has to work from the
            // carried date.
            date.sInitDate(y, 1, 1 + n);
            if (std::string name = date.wHoliday(); !name.empty())
                ++seen[name];
        }
        // The count of names is fixed only while all eight rules apply. In other years some are
        // missing, but those found must still occur once.
        if (y >= 1991 && y <= 2001) {
            EXPECT_EQ(seen.size(), 8u) << y;
        }
        for (const auto& [name, count] : seen)
            EXPECT_EQ(count, 1) << y << " " << name;
    }
}
