// What the date dialog offers and answers, without the dialog: the months of every lunar
// year against an independent library's month starts, the days of a month, the
// counterpart of an entry in the other calendar, and the refusals.
#include "ui/model/GoToDate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace GoToDate;

namespace {

// A range of the tests' own, so the edges are tested whatever years the window holds.
const Range kYear2000{QDate(2000, 1, 1), QDate(2000, 12, 31)};
// A range holding every day the cases below name.
const Range kWide{QDate(1901, 1, 1), QDate(2040, 12, 31)};

struct MonthStart {
    QDate first;
    int month;
    bool leap;
};

// The first day of every lunar month, from lunar-javascript (tests/oracle), by lunar year.
std::map<int, std::vector<MonthStart>> oracleMonths() {
    std::ifstream file(std::string(CALENDAR_TEST_DATA) + "/lunar-months.txt");
    std::map<int, std::vector<MonthStart>> years;
    std::string line;
    while (std::getline(file, line)) {
        int y, m, d, lunarYear, month, leap;
        if (std::sscanf(line.c_str(), "%d-%d-%d %d %d %d", &y, &m, &d, &lunarYear, &month, &leap) ==
            6)
            years[lunarYear].push_back({QDate(y, m, d), month, leap != 0});
    }
    return years;
}

std::string text(const QString& s) {
    return s.toStdString();
}

} // namespace

// Every lunar year of the vectors: the months in their order, a 闰 month exactly where the
// year has one, each as long as the days to the next month's start, so the day list offers
// 三十 only in a 30-day month; and each month's first day is where the library puts it.
TEST(GoToDate, LunarMonthsOfEveryYearAgreeWithTheOracle) {
    const auto years = oracleMonths();
    ASSERT_GT(years.size(), 100u) << "missing lunar-months.txt";
    std::vector<MonthStart> all;
    for (const auto& [year, starts] : years)
        all.insert(all.end(), starts.begin(), starts.end());
    size_t next = 0;
    for (const auto& [year, starts] : years) {
        const QList<LunarMonth> months = lunarMonths(year);
        ASSERT_EQ(size_t(months.size()), starts.size()) << year;
        for (size_t i = 0; i < starts.size(); ++i, ++next) {
            const LunarMonth& month = months[qsizetype(i)];
            EXPECT_EQ(month.month, starts[i].month) << year << " month " << i;
            EXPECT_EQ(month.leap, starts[i].leap) << year << " month " << i;
            EXPECT_EQ(fromLunar({year, month.month, month.leap, 1}, kWide).day, starts[i].first)
                << year << " " << text(month.name);
            if (next + 1 < all.size()) {
                EXPECT_EQ(month.length, starts[i].first.daysTo(all[next + 1].first))
                    << year << " " << text(month.name);
            }
        }
    }
}

TEST(GoToDate, MonthNamesAndYearsOutsideTheTables) {
    const auto names = [](int year) {
        QStringList list;
        for (const LunarMonth& month : lunarMonths(year))
            list << month.name;
        return list.join(u' ');
    };
    EXPECT_EQ(text(names(2023)),
              "正月 二月 闰二月 三月 四月 五月 六月 七月 八月 九月 十月 冬月 腊月");
    EXPECT_EQ(text(names(2033)),
              "正月 二月 三月 四月 五月 六月 七月 八月 九月 十月 冬月 闰冬月 腊月");
    EXPECT_EQ(text(names(2024)), "正月 二月 三月 四月 五月 六月 七月 八月 九月 十月 冬月 腊月");
    EXPECT_TRUE(lunarMonths(1850).isEmpty());
    EXPECT_TRUE(lunarMonths(2150).isEmpty());
}

TEST(GoToDate, DayNames) {
    const QStringList short29 = lunarDayNames(29), long30 = lunarDayNames(30);
    ASSERT_EQ(short29.size(), 29);
    ASSERT_EQ(long30.size(), 30);
    EXPECT_EQ(text(short29.first()), "初一");
    EXPECT_EQ(text(short29[9]), "初十");
    EXPECT_EQ(text(short29[19]), "二十");
    EXPECT_EQ(text(short29.last()), "廿九");
    EXPECT_EQ(text(long30.last()), "三十");
    EXPECT_TRUE(lunarDayNames(0).isEmpty());
}

// A lunar entry: the day it names with its Gregorian counterpart, or why there is none.
TEST(GoToDate, FromLunar) {
    const QString outside = outsideRangeText(kWide);
    struct Case {
        LunarEntry entry;
        QDate day;
        const char* counterpart;
        QString refusal;
    } const cases[] = {
        {{2023, 2, true, 15}, QDate(2023, 4, 5), "公历 2023年4月5日 星期三", {}},
        {{2033, 11, true, 1}, QDate(2033, 12, 22), "公历 2033年12月22日 星期四", {}},
        {{2031, 8, false, 15}, QDate(2031, 10, 1), "公历 2031年10月1日 星期三", {}},
        {{2023, 2, false, 30}, QDate(2023, 3, 21), "公历 2023年3月21日 星期二", {}},
        // The leap month a year lacks, the 30th a 29-day month lacks.
        {{2024, 2, true, 1}, {}, "", QStringLiteral("农历2024年没有闰二月。")},
        {{2023, 2, true, 30}, {}, "", QStringLiteral("农历2023年闰二月只有29天。")},
        // Real lunar days outside the range, and a year the tables do not hold.
        {{1900, 1, false, 1}, QDate(1900, 1, 31), "公历 1900年1月31日 星期三", outside},
        {{1850, 1, false, 1}, {}, "", outside},
        {{2150, 1, false, 1}, {}, "", outside},
    };
    for (const Case& c : cases) {
        const Outcome got = fromLunar(c.entry, kWide);
        const std::string what = std::to_string(c.entry.year) + "-" +
                                 std::to_string(c.entry.month) + (c.entry.leap ? "L-" : "-") +
                                 std::to_string(c.entry.day);
        EXPECT_EQ(got.day, c.day) << what;
        EXPECT_EQ(text(got.counterpart), c.counterpart) << what;
        EXPECT_EQ(text(got.refusal), text(c.refusal)) << what;
        EXPECT_EQ(got.accepted(), c.refusal.isEmpty()) << what;
    }
}

// A Gregorian entry: its lunar counterpart and weekday, or the range.
TEST(GoToDate, FromGregorian) {
    const QString outside = outsideRangeText(kWide);
    struct Case {
        QDate day;
        const char* counterpart;
        QString refusal;
    } const cases[] = {
        {QDate(2023, 4, 5), "农历 癸卯(兔)年 闰二月十五 星期三", {}},
        {QDate(2033, 12, 22), "农历 癸丑(牛)年 闰冬月初一 星期四", {}},
        // Before 春节 the day belongs to the lunar year before.
        {QDate(2024, 2, 9), "农历 癸卯(兔)年 腊月三十 星期五", {}},
        {QDate(1901, 1, 1), "农历 庚子(鼠)年 冬月十一 星期二", {}},
        {QDate(1900, 6, 1), "农历 庚子(鼠)年 五月初五 星期五", outside},
        {QDate(1850, 6, 1), "", outside},
        {QDate(2150, 1, 1), "", outside},
    };
    for (const Case& c : cases) {
        const Outcome got = fromGregorian(c.day, kWide);
        const std::string what = text(c.day.toString(Qt::ISODate));
        EXPECT_EQ(got.day, c.day) << what;
        EXPECT_EQ(text(got.counterpart), c.counterpart) << what;
        EXPECT_EQ(text(got.refusal), text(c.refusal)) << what;
    }
    EXPECT_FALSE(fromGregorian(QDate(), kWide).accepted());
}

// Both ends of the range belong to it, the days beside them do not; the refusal names it.
TEST(GoToDate, RangeEdges) {
    const QString refusal = outsideRangeText(kYear2000);
    EXPECT_NE(refusal.indexOf(QStringLiteral("2000年1月1日")), -1) << text(refusal);
    EXPECT_NE(refusal.indexOf(QStringLiteral("2000年12月31日")), -1) << text(refusal);
    struct Case {
        QDate day;
        bool accepted;
    } const cases[] = {{QDate(1999, 12, 31), false},
                       {QDate(2000, 1, 1), true},
                       {QDate(2000, 12, 31), true},
                       {QDate(2001, 1, 1), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(fromGregorian(c.day, kYear2000).accepted(), c.accepted) << text(c.day.toString());
        const std::optional<LunarEntry> lunar = lunarEntryOf(c.day);
        ASSERT_TRUE(lunar);
        const Outcome back = fromLunar(*lunar, kYear2000);
        EXPECT_EQ(back.day, c.day);
        EXPECT_EQ(back.accepted(), c.accepted) << text(c.day.toString());
        EXPECT_EQ(text(back.refusal), c.accepted ? "" : text(refusal));
    }
}

TEST(GoToDate, LunarEntryOfADay) {
    EXPECT_EQ(lunarEntryOf(QDate(2023, 4, 5)), (LunarEntry{2023, 2, true, 15}));
    EXPECT_EQ(lunarEntryOf(QDate(2033, 12, 22)), (LunarEntry{2033, 11, true, 1}));
    EXPECT_EQ(lunarEntryOf(QDate(2024, 2, 10)), (LunarEntry{2024, 1, false, 1}));
    EXPECT_FALSE(lunarEntryOf(QDate(1900, 1, 30)));
    EXPECT_FALSE(lunarEntryOf(QDate(1850, 1, 1)));
    EXPECT_FALSE(lunarEntryOf(QDate()));
}
