#include "engine/clsDate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

std::string termOn(int y, int m, int d) {
    clsDate date;
    date.sInitDate(y, m, d);
    return date.lSolarTerm();
}

}  // namespace

TEST(SolarTerms, DaysOfTheModel) {
    struct Case {
        int y, m, d;
        const char* term;
    } cases[] = {
        {2024, 1, 6, "小寒"},  {2024, 1, 20, "大寒"},  {2024, 2, 4, "立春"},
        {2024, 2, 19, "雨水"}, {2024, 8, 23, "处暑"},  {2024, 12, 21, "冬至"},
        // In 1910 the rounding to whole minutes moves 立春 and 清明 past midnight.
        {1910, 2, 5, "立春"},  {1910, 4, 6, "清明"},  {1910, 2, 4, ""},
        {1910, 4, 5, ""},      {2019, 2, 4, "立春"},  {1901, 1, 6, "小寒"},
        {2049, 12, 21, "冬至"}, {1900, 1, 6, "小寒"}, {2024, 6, 21, "夏至"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(termOn(c.y, c.m, c.d), c.term) << c.y << "-" << c.m << "-" << c.d;
}

TEST(SolarTerms, NeighbouringDaysAreEmpty) {
    const int days[][3] = {{2024, 1, 6}, {2024, 1, 20}, {2024, 2, 4}, {2024, 2, 19}, {2024, 8, 23}, {2024, 12, 21}};
    for (const auto& day : days) {
        EXPECT_EQ(termOn(day[0], day[1], day[2] - 1), "") << day[1] << "-" << day[2];
        EXPECT_EQ(termOn(day[0], day[1], day[2] + 1), "") << day[1] << "-" << day[2];
    }
}

// Each year of the window holds exactly 24 term days, two in each month, in order.
TEST(SolarTerms, TwoTermsInEveryMonth) {
    static const char* names[] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                  "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                  "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};
    clsDate date;
    for (int y = 1901; y <= 2049; ++y) {
        int next = 0;
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 31; ++d) {
                date.sInitDate(y, m, d);
                if (date.sMonth() != m || date.sDay() != d)
                    break;
                std::string term = date.lSolarTerm();
                if (term.empty())
                    continue;
                ASSERT_LT(next, 24) << y;
                ASSERT_EQ(term, names[next]) << y << "-" << m << "-" << d;
                ASSERT_EQ((next / 2) + 1, m) << y << " " << term;
                ++next;
            }
        }
        ASSERT_EQ(next, 24) << y;
    }
}

TEST(SolarTerms, UnsetDateIsAnError) {
    clsDate never;
    EXPECT_THROW((void)never.lSolarTerm(), std::out_of_range);
    clsDate early;
    early.sInitDate(100, 1, 1);  // the model's 小寒 of year 100 still falls in year 100
    EXPECT_NO_THROW((void)early.lSolarTerm());
}

// The mean-year model stays within a day of the astronomical terms (UTC+8) derived from
// an independent library; it is off by a day for 113 of the 3,576 terms of 1901-2049.
TEST(SolarTerms, WithinADayOfTheAstronomicalTerms) {
    std::ifstream file(std::string(CALENDAR_TEST_DATA) + "/solar-terms.txt");
    ASSERT_TRUE(file) << "missing solar-terms.txt";
    static const char* names[] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                  "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                  "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};
    int year, k, y, m, d, terms = 0, offByADay = 0;
    std::string line;
    clsDate date;
    while (std::getline(file, line)) {
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d-%d-%d", &year, &k, &y, &m, &d), 5) << line;
        ++terms;
        date.sInitDate(y, m, d);
        if (date.lSolarTerm() == names[k])
            continue;
        date.sInitDate(y, m, d - 1);
        const bool dayBefore = date.lSolarTerm() == names[k];
        date.sInitDate(y, m, d + 1);
        const bool dayAfter = date.lSolarTerm() == names[k];
        EXPECT_TRUE(dayBefore || dayAfter) << line;
        ++offByADay;
    }
    EXPECT_EQ(terms, 3576);
    EXPECT_EQ(offByADay, 113);
}
