// The days whose month start or solar term other tables may put a day apart, against the
// list derived from astronomia (tests/oracle/derive-disputed.mjs), and against the engine's
// own month starts and terms.
#include "engine/disputed_days.h"

#include "engine/calendar_days.h"
#include "engine/clsDate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

int64_t dayOf(const std::string& iso) {
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(std::sscanf(iso.c_str(), "%d-%d-%d", &y, &m, &d), 3) << iso;
    return calendar_days::dayNumber(y, m, d);
}

std::string describe(const disputed_days::Dispute& d) {
    return std::string(d.monthStart ? "朔" : "") + d.term;
}

}  // namespace

TEST(DisputedDays, NamedCases) {
    struct Case {
        const char* day;
        bool monthStart;
        const char* term;
    } cases[] = {
        {"2057-09-28", true, ""},  {"2057-09-29", true, ""},   // new moon 00:00, ΔT decides
        {"2057-09-27", false, ""}, {"2057-09-30", false, ""},
        {"2097-08-07", true, ""},  {"2097-08-08", true, ""},   // new moon 23:59
        {"2097-08-06", false, ""}, {"2097-08-09", false, ""},
        {"2084-03-19", false, "春分"}, {"2084-03-20", false, "春分"},
        {"2084-03-18", false, ""}, {"2084-03-21", false, ""},
        // Before 1929: the historical tables began this month a day before UTC+8 would.
        {"1916-02-03", true, ""},  {"1916-02-04", true, ""},
        {"2024-02-10", false, ""},  // an ordinary new year's day
    };
    for (const Case& c : cases) {
        const disputed_days::Dispute d = disputed_days::disputeOf(dayOf(c.day));
        EXPECT_EQ(d.monthStart, c.monthStart) << c.day;
        EXPECT_EQ(d.term, c.term) << c.day;
    }
}

// Every day 1900..2101 has a dispute exactly when the derivation lists it, and each
// listed instant has the engine's month start or term on one of its two days.
TEST(DisputedDays, EveryDayAgreesWithTheDerivation) {
    std::ifstream file(std::string(CALENDAR_TEST_DATA) + "/disputed-days.txt");
    ASSERT_TRUE(file) << "missing disputed-days.txt";
    std::map<int64_t, std::string> expected;  // day -> "朔" and/or the term
    std::string line;
    int instants = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string date, time, what, deltaT, before, after;
        ASSERT_TRUE(in >> date >> time >> what >> deltaT >> before >> after) << line;
        ++instants;
        const int64_t first = dayOf(before), second = dayOf(after);
        ASSERT_EQ(second, first + 1) << line;
        for (int64_t n : {first, second})
            expected[n] += what;

        // The engine's own answer lies on one of the two days.
        bool engineHasIt = false;
        for (int64_t n = first; n <= second; ++n) {
            const calendar_days::Ymd ymd = calendar_days::fromDayNumber(n);
            clsDate date;
            date.sInitDate(ymd.year, ymd.month, ymd.day);
            engineHasIt = engineHasIt || (what == "朔" ? date.lDay() == 1 : date.lSolarTerm() == what);
        }
        EXPECT_TRUE(engineHasIt) << line;
    }
    EXPECT_GE(instants, 3);

    for (int64_t n = calendar_days::dayNumber(1900, 1, 1); n <= calendar_days::dayNumber(2101, 12, 31); ++n) {
        const auto it = expected.find(n);
        const std::string want = it == expected.end() ? "" : it->second;
        EXPECT_EQ(describe(disputed_days::disputeOf(n)), want) << n;
    }
}
