#include "engine/clsDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace {

const char* const kNames[] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                              "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                              "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

std::string termOn(int y, int m, int d) {
    clsDate date;
    date.sInitDate(y, m, d);
    return date.lSolarTerm();
}

// Seconds since 1970 of a Beijing-time wall clock reading.
long long secondsOf(int y, int m, int d, int hh, int mm, int ss) {
    using namespace std::chrono;
    const sys_days day{year{y} / m / d};
    return duration_cast<seconds>(day.time_since_epoch()).count() + hh * 3600LL + mm * 60LL + ss;
}

struct OracleTerm {
    int year, k, y, m, d, hh, mm, ss;
};

// The terms of 1900..2101 with their instants in UTC+8, derived from lunar-javascript.
std::vector<OracleTerm> oracleTerms() {
    std::ifstream file(std::string(CALENDAR_TEST_DATA) + "/solar-terms.txt");
    std::vector<OracleTerm> terms;
    std::string line;
    while (std::getline(file, line)) {
        OracleTerm t{};
        if (std::sscanf(line.c_str(), "%d %d %d-%d-%d %d:%d:%d", &t.year, &t.k, &t.y, &t.m, &t.d,
                        &t.hh, &t.mm, &t.ss) != 8)
            ADD_FAILURE() << "bad line: " << line;
        terms.push_back(t);
    }
    return terms;
}

}  // namespace

// The days users check against the observatories, where a mean-year model is a day off.
TEST(SolarTerms, AstronomicalDays) {
    struct Case {
        int y, m, d;
        const char* term;
    } cases[] = {
        {2023, 6, 21, "夏至"}, {2023, 6, 22, ""}, {2024, 8, 22, "处暑"}, {2024, 8, 23, ""},
        {2023, 10, 24, "霜降"}, {2023, 10, 23, ""}, {2023, 11, 8, "立冬"}, {2023, 11, 7, ""},
        {2017, 12, 22, "冬至"}, {2017, 12, 21, ""}, {2026, 6, 5, "芒种"}, {2026, 6, 6, ""},
        {2024, 1, 6, "小寒"},  {2024, 1, 20, "大寒"}, {2024, 2, 4, "立春"}, {2024, 2, 19, "雨水"},
        {2024, 12, 21, "冬至"}, {2019, 2, 4, "立春"}, {1900, 1, 6, "小寒"}, {2050, 12, 22, "冬至"},
        {2084, 3, 19, "春分"},  {2084, 3, 20, ""},    {2101, 1, 20, "大寒"}, {2101, 1, 21, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(termOn(c.y, c.m, c.d), c.term) << c.y << "-" << c.m << "-" << c.d;
}

TEST(SolarTerms, InstantInBeijingTime) {
    struct Case {
        int y, m, d;
        const char* term;
        int hh, mm, ss;  // rounded down to the second: 12:13:11.8 is 12:13:11
    } cases[] = {
        {2024, 2, 19, "雨水", 12, 13, 11}, {2024, 8, 22, "处暑", 22, 55, 2},
        {2024, 2, 4, "立春", 16, 27, 6},   {1900, 1, 6, "小寒", 2, 3, 57},
        {2050, 12, 22, "冬至", 0, 38, 48}, {2026, 3, 5, "惊蛰", 21, 58, 59},  // 21:58:59.9
        {2084, 3, 19, "春分", 23, 59, 30}, {2100, 12, 22, "冬至", 3, 50, 52},
        {2101, 1, 5, "小寒", 21, 6, 50},
    };
    for (const Case& c : cases) {
        clsDate date;
        date.sInitDate(c.y, c.m, c.d);
        const auto t = date.lSolarTermTime();
        ASSERT_TRUE(t.has_value()) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(t->name, c.term);
        EXPECT_EQ(t->year, c.y);
        EXPECT_EQ(t->month, c.m);
        EXPECT_EQ(t->day, c.d);
        EXPECT_EQ(t->hour, c.hh) << c.term;
        EXPECT_EQ(t->minute, c.mm) << c.term;
        EXPECT_EQ(t->second, c.ss) << c.term;
    }
    clsDate plain;
    plain.sInitDate(2024, 2, 20);
    EXPECT_FALSE(plain.lSolarTermTime().has_value());

    // Arguments that carry over: the instant lies on the calendar day they name.
    clsDate carried, direct;
    carried.sInitDate(2024, 2, 266);
    direct.sInitDate(2024, 10, 23);
    const auto c = carried.lSolarTermTime(), d = direct.lSolarTermTime();
    ASSERT_TRUE(c.has_value() && d.has_value());
    EXPECT_EQ(c->name, "霜降");
    EXPECT_EQ(std::tie(c->year, c->month, c->day, c->hour, c->minute, c->second),
              std::tie(d->year, d->month, d->day, d->hour, d->minute, d->second));
    EXPECT_EQ(c->month, 10);
    EXPECT_EQ(c->day, 23);
}

// Every term of 1900..2101 falls on the oracle's day, with its instant within a second of
// the oracle's (the table rounds down, the oracle's text to the nearest second); the days
// either side have no term.
TEST(SolarTerms, EveryTermOfTheTableMatchesTheOracle) {
    const std::vector<OracleTerm> terms = oracleTerms();
    ASSERT_EQ(terms.size(), 202u * 24u);
    long long largest = 0;
    clsDate date;
    for (const OracleTerm& t : terms) {
        date.sInitDate(t.y, t.m, t.d);
        const auto got = date.lSolarTermTime();
        ASSERT_TRUE(got.has_value()) << t.year << " " << kNames[t.k];
        EXPECT_EQ(got->name, kNames[t.k]) << t.y << "-" << t.m << "-" << t.d;
        EXPECT_EQ(date.lSolarTerm(), kNames[t.k]);
        const long long diff =
            std::llabs(secondsOf(got->year, got->month, got->day, got->hour, got->minute, got->second) -
                       secondsOf(t.y, t.m, t.d, t.hh, t.mm, t.ss));
        largest = std::max(largest, diff);
        EXPECT_LE(diff, 1) << t.y << "-" << t.m << "-" << t.d << " " << kNames[t.k];
        date.sInitDate(t.y, t.m, t.d - 1);
        EXPECT_EQ(date.lSolarTerm(), "") << "day before " << t.y << "-" << t.m << "-" << t.d;
        date.sInitDate(t.y, t.m, t.d + 1);
        EXPECT_EQ(date.lSolarTerm(), "") << "day after " << t.y << "-" << t.m << "-" << t.d;
    }
    std::printf("largest difference from the oracle: %lld s\n", largest);
}

// Outside the table the mean-year model still answers: 24 terms a year, two in each
// month, in order; and in 1910 its rounding to whole minutes decided two days.
TEST(SolarTerms, MeanModelOutsideTheTable) {
    EXPECT_EQ(termOn(1899, 12, 22), "冬至");
    EXPECT_EQ(termOn(2102, 1, 6), "小寒");
    clsDate date;
    for (int y : {1800, 1899, 2102, 2200, 9998}) {
        int next = 0;
        for (int n = 0; n < 366; ++n) {
            date.sInitDate(y, 1, 1 + n);
            std::string term = date.lSolarTerm();
            if (term.empty())
                continue;
            ASSERT_LT(next, 24) << y;
            ASSERT_EQ(term, kNames[next]) << y << " day " << n;
            ++next;
        }
        EXPECT_EQ(next, 24) << y;
    }
}

TEST(SolarTerms, UnsetDateHasNone) {
    clsDate never;
    EXPECT_EQ(never.lSolarTerm(), "");
    EXPECT_FALSE(never.lSolarTermTime().has_value());
    clsDate early;
    early.sInitDate(100, 1, 1);  // the model's 小寒 of year 100 still falls in year 100
    EXPECT_NO_THROW((void)early.lSolarTerm());
    clsDate late;
    late.sInitDate(9999, 12, 31);
    EXPECT_NO_THROW((void)late.lSolarTermTime());
}
