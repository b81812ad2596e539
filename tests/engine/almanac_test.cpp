// The day almanac: every day of the engine's range against vectors derived from the
// independent libraries lunar-javascript and lunisolar (tests/oracle/derive-almanac.mjs),
// and the rules that hold the cycles together.
#include "engine/almanac.h"

#include "engine/calendar_days.h"
#include "engine/solar_term_days.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// almanac-days.txt: per field a dictionary of texts, then one line of base-62 indices a day.
struct Vectors {
    int64_t first = 0;
    std::vector<std::string> fields;
    std::map<std::string, std::vector<std::string>> dicts;
    std::vector<std::string> lines;

    int width(const std::string& field) const { return dicts.at(field).size() > 62 ? 2 : 1; }

    // The text of `field` on the given day.
    const std::string& text(int64_t dayNumber, const std::string& field) const {
        const std::string& line = lines.at(static_cast<std::size_t>(dayNumber - first));
        std::size_t at = 0;
        for (const std::string& f : fields) {
            if (f == field)
                break;
            at += static_cast<std::size_t>(width(f));
        }
        static const std::string digits =
            "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        std::size_t index = 0;
        for (int i = 0; i < width(field); ++i)
            index = index * 62 + digits.find(line.at(at + static_cast<std::size_t>(i)));
        return dicts.at(field).at(index);
    }
};

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        parts.push_back(line.substr(start, tab - start));
    parts.push_back(line.substr(start));
    return parts;
}

int64_t dayOfIso(const std::string& iso) {
    return calendar_days::dayNumber(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)),
                                    std::stoi(iso.substr(8, 2)));
}

const Vectors& vectors() {
    static const Vectors v = [] {
        Vectors v;
        std::ifstream file(std::string(CALENDAR_TEST_DATA) + "/almanac-days.txt");
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            if (line.rfind("first ", 0) == 0) {
                v.first = dayOfIso(line.substr(6));
            } else if (line.rfind("dict ", 0) == 0) {
                std::vector<std::string> parts = splitTabs(line);
                const std::string field = parts[0].substr(5);
                v.fields.push_back(field);
                v.dicts[field].assign(parts.begin() + 1, parts.end());
            } else {
                v.lines.push_back(line);
            }
        }
        return v;
    }();
    return v;
}

std::string str(std::string_view text) { return std::string(text); }

// Each field as the engine writes it, next to the oracle's text of the day.
std::map<std::string, std::string> engineFields(int64_t n, const almanac::Day& day) {
    using namespace almanac;
    const std::optional<Day> next = dayOf(n + 1);
    return {
        {"yearPillar", str(pillarName(day.yearPillar))},
        {"monthPillar", str(pillarName(day.monthPillar))},
        {"dayPillar", str(pillarName(day.dayPillar))},
        {"hourFirst", str(pillarName(day.firstHourPillar))},
        // The oracle's 23:00 hour is the next day's 子 hour.
        {"hourLate", next ? str(pillarName(next->firstHourPillar)) : std::string("(beyond the range)")},
        {"dayNaYin", str(naYin(day.dayPillar))},
        {"yearNaYin", str(naYin(day.yearPillar))},
        {"zhiXing", str(officerName(day.officer))},
        {"tianShen", str(godName(day.god))},
        {"tianShenType", isYellowPath(day.god) ? "黄道" : "黑道"},
        {"chong", clashText(day.dayPillar)},
        {"sha", str(evilDirection(day.dayPillar))},
        {"tai", str(fetalGod(day.dayPillar))},
        {"pengZuGan", str(pengZuStem(day.dayPillar))},
        {"pengZuZhi", str(pengZuBranch(day.dayPillar))},
        {"xiu", str(mansionName(day.mansion))},
        {"zheng", str(mansionLuminary(day.mansion))},
        {"xiuLuck", isLuckyMansion(day.mansion) ? "吉" : "凶"},
        {"shuJiu", nineText(day)},
        {"fu", heatText(day)},
        {"wuHou", str(phenologyName(day.phenology))},
        {"yi", str(day.yi)},
        {"ji", str(day.ji)},
        {"jiShen", str(day.goodGods)},
        {"xiongSha", str(day.badGods)},
    };
}

// The oracle's text in the engine's wording: lunar-javascript writes the clash "(壬辰)龙".
std::string oracleInEngineWords(const std::string& field, const std::string& text) {
    if (field == "chong") {
        const std::size_t close = text.find(')');
        return "冲" + text.substr(close + 1) + "(" + text.substr(1, close - 1) + ")";
    }
    return text;
}

std::string isoOf(int64_t n) {
    const calendar_days::Ymd d = calendar_days::fromDayNumber(n);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buffer;
}

}  // namespace

TEST(Almanac, EveryDayAgreesWithLunarJavascript) {
    const Vectors& v = vectors();
    ASSERT_EQ(v.first, almanac::kFirstDay) << "missing almanac-days.txt";
    ASSERT_GE(v.first + static_cast<int64_t>(v.lines.size()) - 1, almanac::kLastDay)
        << "the vectors end before the engine's last day";
    std::map<std::string, int> wrong;
    for (int64_t n = almanac::kFirstDay; n <= almanac::kLastDay; ++n) {
        const std::optional<almanac::Day> day = almanac::dayOf(n);
        ASSERT_TRUE(day) << isoOf(n);
        for (const auto& [field, ours] : engineFields(n, *day)) {
            if (field == "hourLate" && n == almanac::kLastDay)
                continue;  // its next day lies beyond the range
            const std::string expected = oracleInEngineWords(field, v.text(n, field));
            if (ours != expected && wrong[field]++ < 3)
                ADD_FAILURE() << isoOf(n) << ' ' << field << ": " << ours << " (lunar-javascript "
                              << expected << ")";
        }
    }
    for (const auto& [field, count] : wrong)
        ADD_FAILURE() << field << " differs on " << count << " days";
}

// lunisolar agrees with lunar-javascript except on the days listed in almanac-lunisolar.txt;
// there it is lunisolar that differs from the engine, for the reasons given.
TEST(Almanac, LunisolarDiffersOnlyWhereATermFallsJustAfterMidnight) {
    std::ifstream file(std::string(CALENDAR_TEST_DATA) + "/almanac-lunisolar.txt");
    std::map<std::string, std::map<std::string, std::string>> lunisolar;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string date, pair;
        in >> date;
        while (in >> pair)
            lunisolar[date][pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    }
    // Both terms fall minutes after midnight in Beijing time; lunisolar puts them on the day
    // before, the engine's term table (and lunar-javascript) on the day itself.
    const std::map<std::string, std::string> expected = {
        {"1917-12-07", "大雪 1917-12-08 00:00"},
        {"1927-09-08", "白露 1927-09-09 00:05"},
    };
    std::set<std::string> differing;
    for (const auto& [date, answers] : lunisolar) {
        const int64_t n = dayOfIso(date);
        const std::optional<almanac::Day> day = almanac::dayOf(n);
        if (!day)
            continue;
        const std::map<std::string, std::string> ours = engineFields(n, *day);
        for (const auto& [field, answer] : answers)
            if (ours.at(field) != answer)
                differing.insert(date);
    }
    std::set<std::string> listed;
    for (const auto& [date, reason] : expected)
        listed.insert(date);
    EXPECT_EQ(differing, listed);
    EXPECT_EQ(lunisolar.size(), expected.size());
}

// The 值星 repeats on every 节 day and moves on by one on every other day.
TEST(Almanac, OfficerRepeatsOnlyOnTheDayOfAJieTerm) {
    std::set<int64_t> jieDays;
    for (int32_t y = 1899; y <= calendar_days::fromDayNumber(almanac::kLastDay).year; ++y)
        for (int32_t k = 0; k < 24; k += 2)
            jieDays.insert(solar_terms::termDay(y, k));
    int repeats = 0;
    for (int64_t n = almanac::kFirstDay + 1; n <= almanac::kLastDay; ++n) {
        const int32_t step = (almanac::dayOf(n)->officer - almanac::dayOf(n - 1)->officer + 12) % 12;
        if (jieDays.count(n)) {
            ++repeats;
            ASSERT_EQ(step, 0) << isoOf(n);
        } else {
            ASSERT_EQ(step, 1) << isoOf(n);
        }
    }
    EXPECT_GT(repeats, 0);
}

// The mansion's 七曜 is the weekday: 日 Sunday, 月 Monday .. 土 Saturday.
TEST(Almanac, MansionLuminaryIsTheWeekday) {
    const std::string byWeekday[] = {"日", "月", "火", "水", "木", "金", "土"};  // from Sunday
    for (int64_t n = almanac::kFirstDay; n <= almanac::kLastDay; ++n)
        ASSERT_EQ(str(almanac::mansionLuminary(almanac::dayOf(n)->mansion)),
                  byWeekday[calendar_days::weekday(n) - 1])
            << isoOf(n);
}

// Pillars switch on the day of the term, whatever its hour.
TEST(Almanac, PillarsChangeOnTheTermDay) {
    struct Case {
        int y, m, d;
        const char* year;
        const char* month;
    } cases[] = {
        {2024, 2, 3, "癸卯", "乙丑"},  // the day before 立春 (02-04 16:27)
        {2024, 2, 4, "甲辰", "丙寅"},  // 立春
        {2024, 1, 5, "癸卯", "甲子"},  // the day before 小寒 (01-06 04:49)
        {2024, 1, 6, "癸卯", "乙丑"},  // 小寒: a new month, the year still the old one
        {2025, 1, 5, "甲辰", "丁丑"},  // 小寒 (01-05 10:33)
        {1900, 1, 31, "己亥", "丁丑"}, // the first day: before 立春 of 1900
    };
    for (const Case& c : cases) {
        const almanac::Day day = *almanac::dayOf(calendar_days::dayNumber(c.y, c.m, c.d));
        EXPECT_EQ(str(almanac::pillarName(day.yearPillar)), c.year) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(str(almanac::pillarName(day.monthPillar)), c.month) << c.y << '-' << c.m << '-' << c.d;
    }
}

// 数九 starts on 冬至; 中伏 lasts 20 days when 立秋 comes after the fifth 庚 day, else 10.
TEST(Almanac, NinesAndHeatPeriods) {
    struct Case {
        int y, m, d;
        const char* nine;
        const char* heat;
    } cases[] = {
        {2023, 12, 21, "", ""},          // the day before 冬至
        {2023, 12, 22, "一九第1天", ""}, // 冬至
        {2024, 3, 11, "九九第9天", ""},  // the 81st day (2024 is a leap year)
        {2024, 3, 12, "", ""},
        {2024, 7, 15, "", "初伏第1天"},  // the third 庚 day from 夏至 (06-21)
        {2024, 7, 25, "", "中伏第1天"},
        {2024, 8, 13, "", "中伏第20天"}, // 立秋 (08-07) falls after the fifth 庚 day (08-04)
        {2024, 8, 14, "", "末伏第1天"},
        {2024, 8, 23, "", "末伏第10天"},
        {2024, 8, 24, "", ""},
        {2025, 7, 30, "", "中伏第1天"},
        {2025, 8, 8, "", "中伏第10天"},  // 立秋 (08-07) comes before the fifth 庚 day...
        {2025, 8, 9, "", "末伏第1天"},   // ...which opens 末伏: 中伏 has 10 days
    };
    for (const Case& c : cases) {
        const almanac::Day day = *almanac::dayOf(calendar_days::dayNumber(c.y, c.m, c.d));
        EXPECT_EQ(almanac::nineText(day), c.nine) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(almanac::heatText(day), c.heat) << c.y << '-' << c.m << '-' << c.d;
    }
}

TEST(Almanac, NothingOutsideTheTables) {
    EXPECT_FALSE(almanac::dayOf(almanac::kFirstDay - 1));
    EXPECT_FALSE(almanac::dayOf(almanac::kLastDay + 1));
    EXPECT_TRUE(almanac::dayOf(almanac::kLastDay));
}

// The three 候 of 寒露 in the 时训 wording, 华 and not 花 in the third.
TEST(Almanac, PhenologyOfColdDew) {
    struct Case {
        int y, m, d;
        const char* phenology;
    } cases[] = {
        {2024, 10, 8, "鸿雁来宾"},       // 寒露
        {2024, 10, 17, "雀入大水为蛤"},
        {2024, 10, 18, "菊有黄华"},      // ten days after the term
        {2024, 10, 22, "菊有黄华"},
        {2024, 10, 23, "豺乃祭兽"},      // 霜降
    };
    for (const Case& c : cases) {
        const almanac::Day day = *almanac::dayOf(calendar_days::dayNumber(c.y, c.m, c.d));
        EXPECT_EQ(almanac::phenologyName(day.phenology), c.phenology) << c.y << '-' << c.m << '-' << c.d;
    }
}
