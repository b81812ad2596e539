// The month model without a window: the colour rule, what a day says, the cells of a
// month, the title, today's turn and the schedule's wording.
#include "holidays/Schedule.h"
#include "ui/model/Clock.h"
#include "ui/model/DayFacts.h"
#include "ui/model/HolidayWording.h"
#include "ui/model/MonthModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

namespace {

const QColor kBlack(0, 0, 0), kRed(208, 0, 0), kGreen(0, 122, 0), kBlue(0, 0, 255);

std::string colourName(const QColor& c) {
    if (c == kBlack)
        return "black";
    if (c == kRed)
        return "red";
    if (c == kGreen)
        return "green";
    if (c == kBlue)
        return "blue";
    return c.name().toStdString();
}

const holidays::Schedule& officialSchedule() {
    static const holidays::Schedule schedule = holidays::Schedule::builtIn();
    return schedule;
}

} // namespace

// The colour rule itself: a day off over today, today over a working day and the weekend.
TEST(DayColour, RuleTable) {
    struct Case {
        int weekday;
        bool today, off, work;
        QColor colour;
    } const cases[] = {
        {2, false, false, false, kBlack}, {4, false, false, false, kBlack},
        {1, false, false, false, kRed},   {7, false, false, false, kGreen},
        {4, true, false, false, kBlue},   {7, true, false, false, kBlue},
        {4, false, true, false, kRed},    {7, false, true, false, kRed},
        {4, true, true, false, kRed},     {1, false, false, true, kBlack},
        {7, false, false, true, kBlack},  {1, true, false, true, kBlue},
        {0, false, false, false, kBlack}, // a date the engine cannot hold
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourName(dayTextColour(c.weekday, c.today, c.off, c.work)),
                  colourName(c.colour))
            << c.weekday << c.today << c.off << c.work;
}

// Which real days are days off, working days or today: by the official schedule in the
// years it covers, by the festival flags elsewhere or without it.
TEST(DayFacts, ColourAndMark) {
    const QDate elsewhere(2023, 7, 7);
    struct Case {
        QDate day;
        QDate today;
        bool scheduled;
        const char* colour;
        const char* mark;
    } const cases[] = {
        // The festival flags: Gregorian and lunar rows alike, over today and the weekend.
        {{2024, 3, 12}, elsewhere, false, "black", ""},
        {{2024, 3, 10}, elsewhere, false, "red", ""},  // Sunday
        {{2024, 3, 9}, elsewhere, false, "green", ""}, // Saturday
        {{2024, 3, 12}, {2024, 3, 12}, false, "blue", ""},
        {{2024, 3, 9}, {2024, 3, 9}, false, "blue", ""},
        {{2024, 3, 12}, {2023, 3, 12}, false, "black", ""}, // the same day of another year
        {{2024, 3, 12}, {2024, 4, 12}, false, "black", ""}, // and of another month
        {{2024, 10, 2}, {2024, 10, 2}, false, "red", ""},   // a day off, even today
        {{2024, 6, 10}, elsewhere, false, "red", ""},       // 端午节 on a Monday
        {{2024, 9, 17}, elsewhere, false, "red", ""},       // 中秋节 on a Tuesday
        {{2024, 2, 24}, elsewhere, false, "green", ""},     // 元宵节 is no day off
        {{2060, 1, 4}, elsewhere, false, "red", ""},        // a Sunday beyond the tables
        // The schedule, in the years it covers.
        {{2024, 2, 4}, elsewhere, true, "black", "班"}, // a Sunday worked for 春节
        {{2024, 2, 10}, elsewhere, true, "red", "休"},
        {{2024, 2, 15}, elsewhere, true, "red", "休"}, // 初六: no festival day off
        {{2024, 2, 17}, elsewhere, true, "red", "休"}, // a Saturday off
        {{2024, 2, 18}, elsewhere, true, "black", "班"},
        {{2024, 2, 9}, elsewhere, true, "black", ""}, // 除夕, a working Friday in 2024
        {{2024, 3, 9}, elsewhere, true, "green", ""}, // an ordinary Saturday
        {{2024, 10, 13}, elsewhere, true, "red", ""}, // an ordinary Sunday
        {{2024, 10, 12}, elsewhere, true, "black", "班"},
        {{2026, 2, 14}, elsewhere, true, "black", "班"},
        {{2023, 12, 30}, elsewhere, true, "red", "休"},   // 元旦 2024, announced with 2024
        {{2024, 2, 4}, {2024, 2, 4}, true, "blue", "班"}, // a working day that is today
        // A year it does not cover: the flags as before, no mark.
        {{2027, 2, 6}, elsewhere, true, "red", ""}, // 春节
        {{2027, 2, 13}, elsewhere, true, "green", ""},
        {{2027, 10, 1}, elsewhere, true, "red", ""}, // 国庆节
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const DayFacts facts =
            dayFactsOf(c.day, c.today, c.scheduled ? &officialSchedule() : nullptr);
        EXPECT_EQ(colourName(facts.colour), c.colour);
        EXPECT_EQ(markText(facts.mark).toStdString(), c.mark);
        EXPECT_EQ(facts.today, c.day == c.today);
    }
}

// The texts of a cell in the order they claim room.
TEST(DayFacts, LinesByPriority) {
    struct Case {
        QDate day;
        QStringList lines;
    } const cases[] = {
        {{2024, 2, 13}, {"13 初四"}},
        {{2024, 2, 10}, {"10 正月", "春节", "国际气象节"}}, // the first of a lunar month
        {{2020, 5, 23}, {"23 闰四月"}},                     // the first of a leap month
        {{2033, 12, 22}, {"22 闰冬月"}},
        {{2020, 5, 24}, {"24 初二"}},
        // Without a lunar festival the solar term comes before the Gregorian festival.
        {{2024, 3, 5}, {"5 廿五", "惊蛰", "学雷锋纪念日"}},
        {{2024, 2, 4}, {"4 廿五", "立春"}},
        // 国际母亲节 is fixed by a week rule and joins the Gregorian festivals.
        {{2024, 5, 12}, {"12 初五", "08'汶川地震 护士节 国际母亲节"}},
        // A Gregorian day-off festival goes before the lunar festival and the solar term.
        {{2012, 1, 1}, {"1 初八", "元旦", "腊八节"}},
        {{2001, 10, 1}, {"1 十五", "中秋节", "国庆节 国际音乐日 国际住房日"}},
        {{2024, 2, 9}, {"9 三十", "除夕"}},
        // Beyond the lunar tables the Gregorian facts remain; beyond the day numbers the day.
        {{2110, 1, 1}, {"1", "元旦"}},
        {{12000, 3, 4}, {"4"}},
        {{2100, 2, 9}, {"9 正月", "春节"}},
        {{2101, 1, 28}, {"28 廿九", "除夕"}}, // the last day of the tables
        {{2024, 3, 11}, {"11 初二", "龙抬头"}},
        {{2024, 11, 1}, {"1 十月", "寒衣节", "万圣节 国际旅游电影节"}},
        {{2024, 11, 15}, {"15 十五", "下元节"}},
        {{2025, 1, 22}, {"22 廿三", "北方小年"}},
        {{2025, 1, 23}, {"23 廿四", "小年"}},
        // 入伏, the first day of 初伏, after the term and before the Gregorian festivals.
        {{2024, 7, 15}, {"15 初十", "入伏"}},
        {{2024, 7, 16}, {"16 十一"}},
        {{2025, 7, 20}, {"20 廿六", "入伏"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dayFactsOf(c.day, {}, nullptr).lines, c.lines)
            << c.day.toString(Qt::ISODate).toStdString();
}

TEST(DayFacts, TooltipAndAccessibleName) {
    struct Case {
        QDate day;
        QString tooltip;
        QString accessibleName;
        QDate today = {};
    } const cases[] = {
        {{2024, 2, 10},
         "10 正月\n春节\n国际气象节\n假日安排：春节假期（休）\n甲辰日 满 金匮黄道\n宜：嫁娶 开光 求嗣…\n"
         "忌：入宅 移徙 出火…",
         "2024年2月10日 星期六，农历正月初一，春节，国际气象节，春节假期（休）"},
        {{2024, 2, 4},
         "4 廿五\n立春\n假日安排：春节调休上班（班）\n戊戌日 成 司命黄道\n宜：取渔 入殓 除服…\n"
         "忌：嫁娶 上梁 入宅…",
         "2024年2月4日 星期日，农历腊月廿五，立春，春节调休上班（班）"},
        // 忌 is the one word 无: no ellipsis.
        {{2024, 2, 21}, "21 十二\n乙卯日 除 朱雀黑道\n宜：嫁娶 祭祀 祈福…\n忌：无",
         "2024年2月21日 星期三，农历正月十二"},
        {{2110, 1, 1}, "1\n元旦", "2110年1月1日 星期三，元旦"},
        // Today is said beside the date, the day before it is not (these check the name only).
        {{2024, 2, 14},
         "",
         "2024年2月14日 星期三，今天，农历正月初五，情人节，春节假期（休）",
         {2024, 2, 14}},
        {{2024, 2, 13}, "", "2024年2月13日 星期二，农历正月初四，春节假期（休）", {2024, 2, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const DayFacts facts = dayFactsOf(c.day, c.today, &officialSchedule());
        if (!c.tooltip.isEmpty()) {
            EXPECT_EQ(facts.tooltip(), c.tooltip);
        }
        EXPECT_EQ(facts.accessibleName(), c.accessibleName);
    }
}

// The grid and the day text join a week-rule festival to the Gregorian ones alike.
TEST(DayFacts, WeekFestivalBesideTheGregorianOnes) {
    struct Case {
        QString gregorian, week, shown;
    } const cases[] = {
        {"08'汶川地震 护士节", "国际母亲节", "国际母亲节"},
        {"", "父亲节", "父亲节"},
        {"九·一八事变纪念日 国际和平日", "国际和平日", ""}, // the same name only once
        {"国际和平日纪念", "国际和平日", "国际和平日"},     // a longer name is another
        {"劳动节", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weekFestivalBeside(c.gregorian, c.week), c.shown) << c.gregorian.toStdString();
}

// The 6 x 7 cells, Sunday first: where a date lies and which date a cell holds.
TEST(MonthModel, CellsOfTheMonth) {
    MonthModel model(std::make_shared<FixedClock>(QDate(2024, 2, 14)));
    struct Case {
        int year, month, firstColumn, dayCount, lastCell;
    } const cases[] = {
        {2015, 2, 0, 28, 27}, // starts on a Sunday, fills rows 0 to 3 exactly
        {2015, 8, 6, 31, 36}, // starts on a Saturday, ends in row 5, column 1
        {2024, 2, 4, 29, 32}, {2023, 2, 3, 28, 30},
        {2000, 2, 2, 29, 30}, // the century rule's leap year
        {2100, 2, 1, 28, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        model.select(c.year, c.month, 1);
        EXPECT_EQ(model.firstColumn(), c.firstColumn);
        EXPECT_EQ(model.dayCount(), c.dayCount);
        EXPECT_EQ(model.cellForDate(QDate(c.year, c.month, c.dayCount)), c.lastCell);
        for (int cell = -1; cell <= MonthModel::kCells; ++cell) {
            const QDate date = model.dateForCell(cell);
            const bool inMonth = cell >= c.firstColumn && cell <= c.lastCell;
            EXPECT_EQ(date.isValid(), inMonth) << cell;
            if (inMonth) {
                EXPECT_EQ(date, QDate(c.year, c.month, cell - c.firstColumn + 1));
                EXPECT_EQ(model.cellForDate(date), cell);
            }
        }
        EXPECT_EQ(model.cellForDate(QDate(c.year, c.month, 1).addMonths(1)), -1);
        EXPECT_EQ(model.cellForDate(QDate(c.year + 1, c.month, 1)), -1);
    }
}

// Every day of the tables has its lunar date in the title and the cell: the first day of
// each of the oracle's months (lunar-months.txt) is named with that month, the days after
// it count on; after the tables the lunar part is gone.
TEST(DayFacts, LunarTextOnEveryDayOfTheTables) {
    static const char* const kMonths[] = {"正月", "二月", "三月", "四月", "五月", "六月",
                                          "七月", "八月", "九月", "十月", "冬月", "腊月"};
    static const char* const kDays[] = {"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八",
                                        "初九", "初十", "十一", "十二", "十三", "十四", "十五", "十六",
                                        "十七", "十八", "十九", "二十", "廿一", "廿二", "廿三", "廿四",
                                        "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
    std::ifstream file(std::string(CALENDAR_TEST_DATA) + "/lunar-months.txt");
    std::map<QDate, QString> monthNames;
    std::string line;
    while (std::getline(file, line)) {
        int y = 0, m = 0, d = 0, ly = 0, lm = 0, leap = 0;
        if (std::sscanf(line.c_str(), "%d-%d-%d %d %d %d", &y, &m, &d, &ly, &lm, &leap) == 6)
            monthNames[QDate(y, m, d)] = (leap ? QStringLiteral("闰") : QString()) + kMonths[lm - 1];
    }
    ASSERT_EQ(monthNames.size(), 2486u);
    const QDate first(1900, 1, 31), last(2101, 1, 28);
    QString month;
    int dayOfMonth = 0;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (const auto start = monthNames.find(day); start != monthNames.end()) {
            month = start->second;
            dayOfMonth = 0;
        }
        ++dayOfMonth;
        ASSERT_LE(dayOfMonth, 30) << day.toString(Qt::ISODate).toStdString();
        const auto lunar = lunarDateText(day.year(), day.month(), day.day());
        ASSERT_TRUE(lunar) << day.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(lunar->monthDay, month + kDays[dayOfMonth - 1]) << day.toString(Qt::ISODate).toStdString();
        const QString cell = dayFactsOf(day, {}, nullptr).lines.value(0);
        const QString shown = dayOfMonth == 1 ? month : QString::fromUtf8(kDays[dayOfMonth - 1]);
        ASSERT_EQ(cell, QString::number(day.day()) + u' ' + shown) << day.toString(Qt::ISODate).toStdString();
    }
    EXPECT_FALSE(lunarDateText(2101, 1, 29));
    EXPECT_EQ(dayFactsOf(QDate(2101, 1, 29), {}, nullptr).lines.value(0), QStringLiteral("29"));
}

TEST(MonthModel, Title) {
    struct Case {
        QDate day;
        QString title;
    } const cases[] = {
        // The year's names are those of the lunar year the day belongs to.
        {{2024, 1, 15}, "2024年1月15日 星期一  癸卯(兔) 腊月初五"},
        {{2024, 2, 10}, "2024年2月10日 星期六  甲辰(龙) 正月初一"},
        {{2024, 5, 1}, "2024年5月1日 星期三  甲辰(龙) 三月廿三"},
        // Traditional month names, with 闰 for a leap month.
        {{2020, 5, 23}, "2020年5月23日 星期六  庚子(鼠) 闰四月初一"},
        {{2020, 5, 24}, "2020年5月24日 星期日  庚子(鼠) 闰四月初二"},
        {{2033, 12, 22}, "2033年12月22日 星期四  癸丑(牛) 闰冬月初一"},
        {{2033, 11, 22}, "2033年11月22日 星期二  癸丑(牛) 冬月初一"},
        // The first and the last Gregorian year the window shows from the tables.
        {{1901, 12, 31}, "1901年12月31日 星期二  辛丑(牛) 冬月廿一"},
        {{2049, 1, 1}, "2049年1月1日 星期五  戊辰(龙) 冬月廿八"}, // still the lunar year 2048
        {{2100, 12, 31}, "2100年12月31日 星期五  庚申(猴) 腊月初一"},
        {{2100, 6, 1}, "2100年6月1日 星期二  庚申(猴) 四月廿四"},
        {{2110, 3, 15}, "2110年3月15日 星期六"}, // beyond the lunar tables
        {{1850, 1, 1}, "1850年1月1日 星期二"},   // before them
        {{12000, 3, 4}, "12000年3月4日"},        // beyond the day numbers
    };
    MonthModel model(std::make_shared<FixedClock>(QDate(2024, 2, 14)));
    for (const Case& c : cases) {
        model.select(c.day.year(), c.day.month(), c.day.day());
        EXPECT_EQ(model.title(), c.title) << c.day.toString(Qt::ISODate).toStdString();
    }
}

// Today turns once per change of the clock's day, naming the day before.
TEST(MonthModel, TodayTurnsWithTheClock) {
    const auto clock = std::make_shared<FixedClock>(QDate(2024, 2, 29));
    MonthModel model(clock);
    EXPECT_EQ(model.today(), QDate(2024, 2, 29));
    const auto first = model.turnToday();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->before.isValid());
    EXPECT_EQ(first->now, QDate(2024, 2, 29));
    EXPECT_FALSE(model.turnToday());
    clock->set(QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1)));
    EXPECT_EQ(model.today(), QDate(2024, 3, 1)); // read from the clock, not from the turn
    const auto next = model.turnToday();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->before, QDate(2024, 2, 29));
    EXPECT_EQ(next->now, QDate(2024, 3, 1));
    EXPECT_FALSE(model.turnToday());
}

TEST(HolidayWording, ArrangementsAndProblems) {
    using holidays::DayKind;
    using holidays::ProblemKind;
    EXPECT_EQ(arrangementText({DayKind::Off, "春节"}), QStringLiteral("春节假期（休）"));
    EXPECT_EQ(arrangementText({DayKind::Work, "国庆节"}), QStringLiteral("国庆节调休上班（班）"));
    EXPECT_EQ(arrangementText({}), QString());
    struct Case {
        ProblemKind kind;
        int number;
        QString text;
    } const cases[] = {
        {ProblemKind::DuplicateDate, 2, "日期与第 2 行重复"},
        {ProblemKind::MoreUnlisted, 17, "另有 17 行有误，未列出"},
        {ProblemKind::TooBig, 0, "文件超过 4 MB，其后内容未读取"},
        {ProblemKind::BadMark, 0, "标记不是“休”或“班”"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(problemText({"holidays.txt", 1, c.kind, c.number, 2027}), c.text);
}
