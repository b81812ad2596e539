// The engine's lunar dates against two more independent sources, day by day over what
// each covers: Debian's python3-lunardate (lunar years 1900..2099) and ICU's Chinese
// calendar (1900-01-31..2101-01-28), from vectors written by tests/oracle/derive-lunardate.py
// and derive-icu.mjs. Neither agrees everywhere; every stretch of days where one differs
// is listed with its reason, so a new difference (or a listed one gone) fails the test.
// tests/oracle/compare-sources.mjs prints the stretches with the new moons and terms.
#include "engine/clsDate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

struct Lunar {
    int year = 0, month = 0, day = 0;
    bool leap = false;
    bool operator==(const Lunar&) const = default;
};

struct Stretch {
    std::string first, last;  // ISO dates, inclusive
    bool operator==(const Stretch&) const = default;
};

std::string isoOf(sys_days day) {
    const year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return text;
}

sys_days dayOf(const std::string& iso) {
    int y = 0, m = 0, d = 0;
    std::sscanf(iso.c_str(), "%d-%d-%d", &y, &m, &d);
    return sys_days{year{y} / m / d};
}

// The stretches of days where a source's lunar date differs from the engine's. The file
// holds the first day of each month and a last line "YYYY-MM-DD end".
std::vector<Stretch> stretchesApart(const std::string& file, int* daysCompared) {
    std::ifstream in(std::string(CALENDAR_TEST_DATA) + "/" + file);
    EXPECT_TRUE(in) << "missing " << file;
    struct Start {
        sys_days day;
        Lunar month;
    };
    std::vector<Start> starts;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string date, year;
        int month = 0, leap = 0;
        fields >> date >> year;
        if (year != "end")
            fields >> month >> leap;
        starts.push_back({dayOf(date), {year == "end" ? 0 : std::stoi(year), month, 0, leap != 0}});
    }
    EXPECT_GT(starts.size(), 2400u) << file;
    EXPECT_EQ(starts.empty() ? 0 : starts.back().month.year, 0) << file << " has no end line";

    std::vector<Stretch> apart;
    clsDate date;
    *daysCompared = 0;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        Lunar want = starts[i].month;
        for (sys_days day = starts[i].day; day < starts[i + 1].day; day += days{1}) {
            ++want.day;
            const year_month_day ymd{day};
            date.sInitDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
            ++*daysCompared;
            if (Lunar{date.lYear(), date.lMonth(), date.lDay(), date.IsLeap()} == want)
                continue;
            if (!apart.empty() && dayOf(apart.back().last) + days{1} == day)
                apart.back().last = isoOf(day);
            else
                apart.push_back({isoOf(day), isoOf(day)});
        }
    }
    return apart;
}

// One line per stretch, in calendar order.
std::string listed(std::vector<Stretch> stretches) {
    std::sort(stretches.begin(), stretches.end(),
              [](const Stretch& a, const Stretch& b) { return a.first < b.first; });
    std::string text;
    for (const Stretch& s : stretches)
        text += s.first + ".." + s.last + "\n";
    return text;
}

}  // namespace

// New moons in Beijing time from lunar-javascript's astronomy.
TEST(SecondSources, Python3Lunardate) {
    const std::vector<Stretch> known = {
        // A new moon minutes after midnight: the package starts the month a day early.
        {"1933-07-22", "1933-08-20"},  // 1933-07-23 00:03:02, 六月
        {"1978-09-02", "1978-10-01"},  // 1978-09-03 00:08:53, 八月
        {"2057-09-28", "2057-10-27"},  // 2057-09-29 00:00:25, 九月
        // Far from midnight (1954-11-25 20:30:22, 1956-12-02 16:12:30): the package starts
        // 冬月 a day late, where the engine's records follow the Hong Kong Observatory.
        {"1954-11-25", "1954-12-24"},
        {"1956-12-02", "1956-12-31"},
    };
    int compared = 0;
    const std::vector<Stretch> apart = stretchesApart("lunardate-months.txt", &compared);
    EXPECT_EQ(listed(apart), listed(known));
    EXPECT_EQ(compared, (sys_days{year{2100} / 2 / 9} - sys_days{year{1900} / 1 / 31}).count());
}

TEST(SecondSources, IcuChineseCalendar) {
    const std::vector<Stretch> known = {
        // A principal term minutes after midnight, which ICU puts in the month before:
        // the leap month moves one month on.
        {"1917-03-23", "1917-05-20"},  // 谷雨 1917-04-21 00:17:22: 闰二月, ICU 闰三月
        {"1922-06-25", "1922-08-22"},  // 大暑 1922-07-24 00:19:38: 闰五月, ICU 闰六月
        {"1987-07-26", "1987-09-22"},  // 处暑 1987-08-24 00:09:50: 闰六月, ICU 闰七月
        // A new moon within a quarter of an hour of midnight, put on the other day.
        {"1954-02-03", "1954-03-04"},  // 1954-02-03 23:55:22, 正月 (春节)
        {"1955-02-22", "1955-03-23"},  // 1955-02-22 23:54:15, 二月
        {"1999-01-17", "1999-02-15"},  // 1999-01-17 23:46:04, 腊月
        {"2012-08-17", "2012-09-15"},  // 2012-08-17 23:54:25, 七月
        {"2018-11-07", "2018-12-06"},  // 2018-11-08 00:02:04, 十月
        {"2027-02-06", "2027-03-07"},  // 2027-02-06 23:56:07, 正月 (春节)
        {"2030-02-02", "2030-03-03"},  // 2030-02-03 00:07:32, 正月 (春节)
        {"2070-03-12", "2070-04-10"},  // 2070-03-12 23:52:16, 二月
    };
    int compared = 0;
    const std::vector<Stretch> apart = stretchesApart("icu-months.txt", &compared);
    EXPECT_EQ(listed(apart), listed(known));
    EXPECT_EQ(compared, clsDate::kLastLunarDay - clsDate::kFirstLunarDay + 1);
}
