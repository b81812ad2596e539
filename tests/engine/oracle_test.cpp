// Every day 1900..2101 against vectors derived from the independent library
// lunar-javascript (tests/oracle/derive-facts.mjs): the solar term of the day, and the
// traditional lunar festivals wherever the lunar tables reach.
#include "engine/clsDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// A default-constructed value stands for a day with no term and no festivals, which is what the
// test expects of a date the file doesn't list.
struct OracleDay {
    std::string term;               // "" when none
    std::set<std::string> festivals;
};

// Each line holds a date, a term or "-" for none, then any number of festival names, separated by
// whitespace. Lines that repeat a date share one entry: festivals accumulate and the last term
// wins.
std::map<std::string, OracleDay> oracleDays() {
    std::ifstream file(std::string(CALENDAR_TEST_DATA) + "/calendar-days.txt");
    std::map<std::string, OracleDay> days;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string date, term, festival;
        in >> date >> term;
        OracleDay& day = days[date];
        day.term = term == "-" ? "" : term;
        while (in >> festival)
            day.festivals.insert(festival);
    }
    return days;
}

// The traditional festivals among the engine's lunar festival names, as the oracle
// names them.
std::set<std::string> traditional(const std::string& lHoliday) {
    static const std::map<std::string, std::string> names = {
        {"春节", "春节"},   {"元宵节", "元宵节"}, {"端午节", "端午节"}, {"七夕情人节", "七夕"},
        {"中秋节", "中秋节"}, {"重阳节", "重阳节"}, {"腊八节", "腊八节"}, {"除夕", "除夕"},
        {"龙抬头", "龙抬头"}, {"寒衣节", "寒衣节"}, {"下元节", "下元节"}};
    auto it = names.find(lHoliday);
    // The engine's string is looked up whole, so a name outside the table, such as 小年, gives an
    // empty set and counts as no festival.
    return it == names.end() ? std::set<std::string>{} : std::set<std::string>{it->second};
}

}  // namespace

TEST(Oracle, EveryDayAgrees) {
    const std::map<std::string, OracleDay> oracle = oracleDays();
    // An unopened file yields an empty map, so stop here rather than report a failure for every
    // term day.
    ASSERT_GT(oracle.size(), 4000u) << "missing or short calendar-days.txt";
    using namespace std::chrono;
    int termDays = 0, festivalDays = 0, lunarDays = 0;
    clsDate date;
    for (sys_days day = sys_days{year{1900} / 1 / 1}; day <= sys_days{year{2101} / 12 / 31}; day += days{1}) {
        const year_month_day ymd{day};
        const int y = static_cast<int>(ymd.year());
        const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
        char key[16];
        // Zero padding matters because the lookup compares text: 2024-2-9 must become
        // "2024-02-09".
        std::snprintf(key, sizeof key, "%04d-%02d-%02d", y, m, d);
        const auto found = oracle.find(key);
        const OracleDay none;
        const OracleDay& want = found == oracle.end() ? none : found->second;

        date.sInitDate(y, m, d);
        // Terms are checked before the lValid() test because they are expected over the whole
        // range, also where there is no lunar date.
        EXPECT_EQ(date.lSolarTerm(), want.term) << key;
        termDays += !want.term.empty();
        if (!date.lValid())
            continue;  // before 1900-01-31 and after 2101-01-28 the lunar tables are silent
        ++lunarDays;
        EXPECT_EQ(traditional(date.lHoliday()), want.festivals) << key;
        festivalDays += !want.festivals.empty();
    }
    // 202 years of 24 terms make 4848. The count comes from the oracle's entries, so it catches
    // gaps in the file.
    EXPECT_EQ(termDays, 202 * 24);
    // 1900-01-31 to 2101-01-28, both ends included.
    EXPECT_EQ(lunarDays, 73412);
    std::printf("checked %d term days, %d festival days over %d lunar days\n", termDays, festivalDays,
                lunarDays);
}
