#include "holidays/Schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using holidays::Arrangement;
using holidays::DayKind;
using holidays::Problem;
using holidays::ProblemKind;
using holidays::Schedule;

namespace {

struct Day {
    int y, m, d;
};

const char* kindName(DayKind k) {
    return k == DayKind::Off ? "休" : k == DayKind::Work ? "班" : "-";
}

}  // namespace

// Every kind of bad line names its line and reason; the good lines around it still load.
TEST(ScheduleParse, BadLinesAreSkippedAndReported) {
    const std::string text =
        "\xEF\xBB\xBF# 2027 from the notice\r\n"  // 1: byte-order mark and comment
        "2027-01-01 休 元旦\r\n"                  // 2
        "2027-02-30 休 春节\n"                    // 3: no such day
        "2027-02-06 班 春节   # trailing comment\n"  // 4
        "2027-02-07 假 春节\n"                    // 5: unknown mark
        "\n"                                      // 6
        "2027-01-01 班 元旦\n"                    // 7: the date again
        "holidays next year\n"                    // 8: not a line of the format
        "2027-02-08 休\n"                         // 9: no holiday
        "2027-02-09 休 \xFF\xFE\n"                // 10: not UTF-8
        "2027-2-10\t休\t春节\n"                   // 11: one-digit month, tabs
        "2027-13-01 休 春节\n"                    // 12: month 13
        + std::string(2000, 'x') + "\n"           // 13: absurdly long
        "2027-02-11 休 春节";                     // 14: no final newline
    std::vector<Problem> problems;
    const Schedule s = Schedule::parse(text, "holidays.txt", &problems);

    struct Expected {
        int line;
        ProblemKind kind;
        int number;
        int year;
    };
    const std::vector<Expected> expected = {
        {3, ProblemKind::BadDate, 0, 2027},
        {5, ProblemKind::BadMark, 0, 2027},
        {7, ProblemKind::DuplicateDate, 2, 2027},
        {8, ProblemKind::Unreadable, 0, 0},
        {9, ProblemKind::MissingField, 0, 2027},
        {10, ProblemKind::NotUtf8, 0, 2027},
        {12, ProblemKind::BadDate, 0, 2027},
        {13, ProblemKind::LineTooLong, 0, 0},
    };
    ASSERT_EQ(problems.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].line);
        EXPECT_EQ(problems[i].file, "holidays.txt");
        EXPECT_EQ(problems[i].line, expected[i].line);
        EXPECT_EQ(problems[i].kind, expected[i].kind);
        EXPECT_EQ(problems[i].number, expected[i].number);
        EXPECT_EQ(problems[i].year, expected[i].year);
    }
    EXPECT_EQ(s.problems().size(), expected.size());

    const std::vector<std::tuple<Day, DayKind, std::string>> days = {
        {{2027, 1, 1}, DayKind::Off, "元旦"},    // the first of the two lines holds
        {{2027, 2, 6}, DayKind::Work, "春节"},
        {{2027, 2, 7}, DayKind::None, ""},
        {{2027, 2, 8}, DayKind::None, ""},
        {{2027, 2, 10}, DayKind::Off, "春节"},
        {{2027, 2, 11}, DayKind::Off, "春节"},
    };
    for (const auto& [day, kind, name] : days) {
        SCOPED_TRACE(std::to_string(day.m) + "-" + std::to_string(day.d));
        const Arrangement a = s.lookup(day.y, day.m, day.d);
        EXPECT_EQ(a.kind, kind);
        EXPECT_EQ(a.holiday, name);
    }
    EXPECT_TRUE(s.covers(2027));
    EXPECT_FALSE(s.covers(2026));
    EXPECT_EQ(s.problemsOf(2027).size(), expected.size());
    EXPECT_EQ(s.problemsOf(2028).size(), 2u);  // only those of no known year
}

// Line ends of every kind, control characters, dates that are not, and ideographic
// spaces: each line either gives its day or names its line and the right reason.
TEST(ScheduleParse, LineEndsSeparatorsAndReasons) {
    struct Case {
        std::string text;
        std::vector<std::pair<int, ProblemKind>> problems;  // line, reason
        std::vector<std::tuple<Day, std::string>> days;     // days off and their names
    };
    const std::vector<Case> cases = {
        {"2027-01-01 休 a\r2027-01-02 休 b\r", {}, {{{2027, 1, 1}, "a"}, {{2027, 1, 2}, "b"}}},
        {"2027-01-01 休 a\r\n2027-01-02 休 b\n2027-01-03 休 c\r2027-01-04 休 d",
         {},
         {{{2027, 1, 1}, "a"}, {{2027, 1, 2}, "b"}, {{2027, 1, 3}, "c"}, {{2027, 1, 4}, "d"}}},
        // CRLF is one line end, CR LF CR two lines and an empty one between.
        {"#\r\n2027-13-01 休 a\r\r2027-02-30 休 b\n",
         {{2, ProblemKind::BadDate}, {4, ProblemKind::BadDate}},
         {}},
        {std::string("2027-01-01 休 a\0b\n", 18), {{1, ProblemKind::ControlCharacter}}, {}},
        {"2027-01-01 休 \x1b[31mred\n", {{1, ProblemKind::ControlCharacter}}, {}},
        {"2027-01-01 休 a\x7f\n", {{1, ProblemKind::ControlCharacter}}, {}},
        {"2027-01-01 休 a\xC2\x85 b\n", {{1, ProblemKind::ControlCharacter}}, {}},
        {"2027-01-01 休 a\x0b\n2027-01-02 休 b\n", {{1, ProblemKind::ControlCharacter}}, {{{2027, 1, 2}, "b"}}},
        {"2027-01-01 休 a\tb\n", {}, {{{2027, 1, 1}, "a\tb"}}},  // a tab inside a name is a blank
        {"0000-01-01 休 a\n", {{1, ProblemKind::BadDate}}, {}},
        {"1899-12-31 休 a\n2101-1-1 休 b\n", {{1, ProblemKind::BadDate}, {2, ProblemKind::BadDate}}, {}},
        {"2027-1-1x 休 a\n2027/01/01 休 a\n", {{1, ProblemKind::Unreadable}, {2, ProblemKind::Unreadable}}, {}},
        {"2027-01-01\xE3\x80\x80休\xE3\x80\x80元旦\xE3\x80\x80\n", {}, {{{2027, 1, 1}, "元旦"}}},
        {"\xE3\x80\x80" "2027-01-02 休\xE3\x80\x80新年\xE3\x80\x80假期\n", {}, {{{2027, 1, 2}, "新年\xE3\x80\x80假期"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Schedule s = Schedule::parse(c.text, "holidays.txt", nullptr);
        std::vector<std::pair<int, ProblemKind>> problems;
        for (const Problem& p : s.problems())
            problems.emplace_back(p.line, p.kind);
        EXPECT_EQ(problems, c.problems);
        std::size_t offDays = 0;
        for (int d = 1; d <= 31; ++d)
            offDays += s.lookup(2027, 1, d).kind == DayKind::Off;
        EXPECT_EQ(offDays, c.days.size());
        for (const auto& [day, name] : c.days) {
            const Arrangement a = s.lookup(day.y, day.m, day.d);
            EXPECT_EQ(a.kind, DayKind::Off);
            EXPECT_EQ(a.holiday, name);
        }
    }
}

// Junk never crashes the parser: the text is read up to a bound, the list of problems
// is bounded, and good lines still count.
TEST(ScheduleParse, AbsurdInputIsBounded) {
    std::string junk = "2027-10-01 休 国庆节\n";
    for (int i = 0; junk.size() < holidays::kMaxTextBytes + 100000; ++i)
        junk += std::string(1 + i % 50, char(0x80 + i % 120)) + '\0' + "\n";
    std::vector<Problem> problems;
    const Schedule s = Schedule::parse(junk, "holidays.txt", &problems);
    EXPECT_EQ(s.lookup(2027, 10, 1).kind, DayKind::Off);
    ASSERT_EQ(problems.size(), 102u);
    EXPECT_EQ(problems[100].kind, ProblemKind::MoreUnlisted);
    EXPECT_GT(problems[100].number, 0);
    EXPECT_EQ(problems[101].kind, ProblemKind::TooBig);

    EXPECT_TRUE(Schedule::parse("", "empty", nullptr).years().empty());
    EXPECT_TRUE(Schedule::parse(std::string(1000, '\0'), "zeros", nullptr).years().empty());
}

// A year in the user's file replaces that year; the others stay.
TEST(ScheduleOverlay, UserYearReplacesBuiltInYear) {
    Schedule s = Schedule::builtIn();
    const Schedule user = Schedule::parse(
        "2024-02-09 休 春节\n"
        "2026-12-31 休 元旦\n"   // announced with 2027: 2026 stays as built in
        "2027-01-01 休 元旦\n"
        "2027-02-06 班 春节\n"
        "2027-02-30 休 春节\n",
        "user/holidays.txt", nullptr);
    s.overlay(user);

    const std::vector<std::tuple<Day, DayKind>> days = {
        {{2024, 2, 9}, DayKind::Off},    // the user's 2024
        {{2024, 2, 10}, DayKind::None},  // built-in 2024 gone
        {{2024, 2, 4}, DayKind::None},
        {{2023, 12, 30}, DayKind::None},  // announced with 2024, so replaced too
        {{2023, 10, 6}, DayKind::Off},   // 2023 stays
        {{2025, 1, 28}, DayKind::Off},   // 2025 stays
        {{2026, 2, 14}, DayKind::Work},  // 2026 stays
        {{2026, 12, 31}, DayKind::Off},
        {{2027, 1, 1}, DayKind::Off},
        {{2027, 2, 6}, DayKind::Work},
    };
    for (const auto& [day, kind] : days) {
        SCOPED_TRACE(std::to_string(day.y) + "-" + std::to_string(day.m) + "-" + std::to_string(day.d));
        EXPECT_EQ(s.lookup(day.y, day.m, day.d).kind, kind);
    }
    for (int year = 2001; year <= 2027; ++year)
        EXPECT_TRUE(s.covers(year)) << year;
    ASSERT_EQ(s.problemsOf(2027).size(), 1u);
    EXPECT_EQ(s.problemsOf(2027)[0].line, 5);
    EXPECT_EQ(s.problemsOf(2027)[0].file, "user/holidays.txt");
    EXPECT_TRUE(s.problemsOf(2026).empty());
}

TEST(ScheduleBuiltIn, CoversTheNoticesWithoutProblems) {
    const Schedule s = Schedule::builtIn();
    EXPECT_TRUE(s.problems().empty());
    EXPECT_FALSE(s.covers(2000));
    EXPECT_FALSE(s.covers(2027));
    for (int year = 2001; year <= 2026; ++year)
        EXPECT_TRUE(s.covers(year)) << year;
}

// The days on which lunar-javascript departs from the notices (see holiday-notices.txt):
// 2012's notice exchanged 04-28 and 09-29 only; 2013's also had 04-07 and 10-12 worked.
const std::map<int, DayKind> kPackageDepartures = {
    {20120502, DayKind::None}, {20121008, DayKind::None},
    {20130407, DayKind::Work}, {20131012, DayKind::Work},
};

// Every day 2001..2026 against the vectors derived from lunar-javascript; the package
// starts with the notice for 2002, so 2001 before its last days must be checked by
// the notice table below instead.
TEST(ScheduleBuiltIn, EveryDayAgreesWithTheVectors) {
    std::ifstream in(CALENDAR_TEST_DATA "/holidays-vectors.txt");
    ASSERT_TRUE(in) << "missing tests/data/holidays-vectors.txt";
    std::map<int, std::pair<DayKind, std::string>> vectors;
    std::string line;
    while (std::getline(in, line)) {
        int y, m, d, work;
        char name[64];
        ASSERT_EQ(std::sscanf(line.c_str(), "%d-%d-%d %d %63s", &y, &m, &d, &work, name), 5) << line;
        vectors[y * 10000 + m * 100 + d] = {work ? DayKind::Work : DayKind::Off, name};
    }
    ASSERT_EQ(vectors.size(), 860u);

    using namespace std::chrono;
    const Schedule s = Schedule::builtIn();
    int compared = 0, scheduled = 0;
    for (sys_days t = sys_days(2001y / 12 / 1); t <= sys_days(2026y / 12 / 31); t += days(1)) {
        const year_month_day ymd(t);
        const int y = int(ymd.year()), m = int(unsigned(ymd.month())), d = int(unsigned(ymd.day()));
        const auto it = vectors.find(y * 10000 + m * 100 + d);
        const Arrangement a = s.lookup(y, m, d);
        DayKind want = it == vectors.end() ? DayKind::None : it->second.first;
        if (const auto mended = kPackageDepartures.find(y * 10000 + m * 100 + d);
            mended != kPackageDepartures.end())
            want = mended->second;
        ++compared;
        if (a.kind != DayKind::None)
            ++scheduled;
        EXPECT_EQ(kindName(a.kind), std::string(kindName(want))) << y << "-" << m << "-" << d;
        if (it != vectors.end() && want != DayKind::None) {
            EXPECT_EQ(a.holiday, it->second.second) << y << "-" << m << "-" << d;
        }
    }
    EXPECT_EQ(compared, 9162);
    EXPECT_EQ(scheduled, 860);
}

// Days read from the notices themselves, independent of the package.
TEST(ScheduleBuiltIn, DaysOfTheNotices) {
    // Every scheduled day of 2001 up to the notice for 2002: 元旦 1-1; 春节 1-24..30 with
    // 1-20, 1-21 worked; 劳动节 5-1..7 with 4-28, 4-29; 国庆节 10-1..7 with 9-29, 9-30.
    std::map<int, std::pair<DayKind, std::string>> notice2001 = {
        {101, {DayKind::Off, "元旦节"}},
        {120, {DayKind::Work, "春节"}}, {121, {DayKind::Work, "春节"}},
        {428, {DayKind::Work, "劳动节"}}, {429, {DayKind::Work, "劳动节"}},
        {929, {DayKind::Work, "国庆节"}}, {930, {DayKind::Work, "国庆节"}},
    };
    for (int d = 24; d <= 30; ++d) notice2001[100 + d] = {DayKind::Off, "春节"};
    for (int d = 1; d <= 7; ++d) notice2001[500 + d] = {DayKind::Off, "劳动节"};
    for (int d = 1; d <= 7; ++d) notice2001[1000 + d] = {DayKind::Off, "国庆节"};

    using namespace std::chrono;
    const Schedule s = Schedule::builtIn();
    for (sys_days t = sys_days(2001y / 1 / 1); t < sys_days(2001y / 12 / 1); t += days(1)) {
        const year_month_day ymd(t);
        const int md = int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
        const auto it = notice2001.find(md);
        const Arrangement a = s.lookup(2001, md / 100, md % 100);
        EXPECT_EQ(kindName(a.kind), std::string(kindName(it == notice2001.end() ? DayKind::None : it->second.first))) << md;
        if (it != notice2001.end()) {
            EXPECT_EQ(a.holiday, it->second.second) << md;
        }
    }

    const std::vector<std::tuple<Day, DayKind, std::string>> days = {
        {{2008, 5, 3}, DayKind::Off, "劳动节"},   // the first year of three-day 劳动节
        {{2008, 5, 4}, DayKind::Work, "劳动节"},
        {{2015, 9, 3}, DayKind::Off, "抗战胜利日"},
        {{2015, 9, 6}, DayKind::Work, "抗战胜利日"},
        {{2020, 2, 1}, DayKind::Off, "春节"},     // was to be worked; the break was extended
        {{2020, 2, 2}, DayKind::Off, "春节"},
        {{2021, 2, 20}, DayKind::Work, "春节"},
        {{2023, 12, 30}, DayKind::Off, "元旦节"},
        {{2024, 2, 4}, DayKind::Work, "春节"},
        {{2024, 2, 9}, DayKind::None, ""},  // 除夕 2024 was not a day off
        {{2024, 2, 10}, DayKind::Off, "春节"},
        {{2024, 2, 17}, DayKind::Off, "春节"},
        {{2024, 2, 18}, DayKind::Work, "春节"},
        {{2024, 4, 7}, DayKind::Work, "清明节"},
        {{2024, 5, 11}, DayKind::Work, "劳动节"},
        {{2024, 6, 10}, DayKind::Off, "端午节"},
        {{2024, 9, 14}, DayKind::Work, "中秋节"},
        {{2024, 10, 4}, DayKind::Off, "国庆节"},
        {{2024, 10, 12}, DayKind::Work, "国庆节"},
        {{2025, 1, 26}, DayKind::Work, "春节"},
        {{2025, 2, 4}, DayKind::Off, "春节"},
        {{2025, 10, 8}, DayKind::Off, "国庆中秋"},
        {{2025, 10, 11}, DayKind::Work, "国庆中秋"},
        {{2026, 1, 4}, DayKind::Work, "元旦节"},
        {{2026, 2, 14}, DayKind::Work, "春节"},
        {{2026, 2, 23}, DayKind::Off, "春节"},
        {{2026, 2, 28}, DayKind::Work, "春节"},
        {{2026, 9, 20}, DayKind::Work, "国庆节"},
        {{2026, 10, 10}, DayKind::Work, "国庆节"},
    };
    for (const auto& [day, kind, name] : days) {
        SCOPED_TRACE(std::to_string(day.y) + "-" + std::to_string(day.m) + "-" + std::to_string(day.d));
        const Arrangement a = s.lookup(day.y, day.m, day.d);
        EXPECT_EQ(kindName(a.kind), std::string(kindName(kind)));
        EXPECT_EQ(a.holiday, name);
    }
}


namespace {

// One holiday period of a notice: the names its days may carry, days off, days worked.
struct NoticePeriod {
    int year = 0;
    std::vector<std::string> names;
    std::vector<std::chrono::sys_days> off, work;
};

std::string isoOf(std::chrono::sys_days t) {
    const std::chrono::year_month_day ymd(t);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return text;
}

std::chrono::sys_days dayOf(const std::string& iso) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(iso.c_str(), "%d-%d-%d", &y, &m, &d) != 3)
        throw std::runtime_error("bad date " + iso);
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month(unsigned(m)),
                                          std::chrono::day(unsigned(d))};
    if (!ymd.ok())
        throw std::runtime_error("bad date " + iso);
    return std::chrono::sys_days{ymd};
}

// Reads holiday-notices.txt; the notice names only head each year there, and the test
// wants every year 2008..2026 to have at least one.
std::vector<NoticePeriod> readNotices(std::map<int, std::vector<std::string>>* notices) {
    std::ifstream in(CALENDAR_TEST_DATA "/holiday-notices.txt");
    if (!in)
        throw std::runtime_error("missing tests/data/holiday-notices.txt");
    // The notices call 元旦 and the 2015 victory day by these names; the schedule shortens.
    const std::map<std::string, std::string> scheduleName = {
        {"元旦", "元旦节"}, {"抗战胜利纪念日", "抗战胜利日"}};
    std::vector<NoticePeriod> periods;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "notice") {
            int year = 0;
            std::string number;
            words >> year >> number;
            (*notices)[year].push_back(number);
            continue;
        }
        NoticePeriod period;
        period.year = std::stoi(first);
        std::string names, word;
        words >> names;
        for (std::size_t from = 0; from <= names.size();) {
            const std::size_t slash = std::min(names.find('/', from), names.size());
            const std::string name = names.substr(from, slash - from);
            const auto renamed = scheduleName.find(name);
            period.names.push_back(renamed == scheduleName.end() ? name : renamed->second);
            from = slash + 1;
        }
        if (period.names.size() > 1)
            period.names.push_back("国庆中秋");  // the schedule's name for the combined days
        std::vector<std::chrono::sys_days>* into = nullptr;
        while (words >> word) {
            if (word == "休" || word == "班") {
                into = word == "休" ? &period.off : &period.work;
                continue;
            }
            if (!into)
                throw std::runtime_error("days before 休 or 班: " + line);
            const std::size_t dots = word.find("..");
            const auto firstDay = dayOf(word.substr(0, dots));
            const auto lastDay = dots == std::string::npos ? firstDay : dayOf(word.substr(dots + 2));
            for (auto t = firstDay; t <= lastDay; t += std::chrono::days(1))
                into->push_back(t);
        }
        periods.push_back(std::move(period));
    }
    return periods;
}

}  // namespace

// Every day 2008..2026 of the built-in schedule against the notices, typed period by
// period from the notices and not from the file or the package it was generated from.
TEST(ScheduleBuiltIn, EveryDayAgreesWithTheNotices) {
    using namespace std::chrono;
    std::map<int, std::vector<std::string>> notices;
    const std::vector<NoticePeriod> periods = readNotices(&notices);
    for (int year = 2008; year <= 2026; ++year)
        EXPECT_FALSE(notices[year].empty()) << "no notice for " << year;

    struct Expected {
        DayKind kind;
        const NoticePeriod* period;
    };
    std::map<sys_days, Expected> expected;
    for (const NoticePeriod& p : periods) {
        for (const auto& [days, kind] : {std::pair{&p.off, DayKind::Off}, std::pair{&p.work, DayKind::Work}})
            for (sys_days t : *days) {
                EXPECT_TRUE(expected.emplace(t, Expected{kind, &p}).second)
                    << "a day in two periods: " << isoOf(t);
            }
    }

    const Schedule s = Schedule::builtIn();
    // From the first day the 2008 notice arranges (the 元旦 break began in 2007).
    const sys_days from = expected.begin()->first;
    ASSERT_EQ(from, sys_days(2007y / 12 / 29));
    for (sys_days t = from; t <= sys_days(2026y / 12 / 31); t += days(1)) {
        const year_month_day ymd(t);
        const int y = int(ymd.year()), m = int(unsigned(ymd.month())), d = int(unsigned(ymd.day()));
        const Arrangement a = s.lookup(y, m, d);
        const auto it = expected.find(t);
        const DayKind want = it == expected.end() ? DayKind::None : it->second.kind;
        EXPECT_EQ(kindName(a.kind), std::string(kindName(want))) << isoOf(t);
        if (it != expected.end()) {
            const std::vector<std::string>& names = it->second.period->names;
            EXPECT_NE(std::find(names.begin(), names.end(), a.holiday), names.end())
                << isoOf(t) << " is " << a.holiday << " in the schedule";
        }
    }
}
