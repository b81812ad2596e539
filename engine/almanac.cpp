// The day almanac: the cycles counted from fixed days and from the solar terms. The texts
// looked up by pillar, term and (month branch, day pillar) are in almanac_tables.h.
#include "engine/almanac.h"

#include "engine/almanac_tables.h"
#include "engine/calendar_days.h"
#include "engine/solar_term_days.h"
#include "engine/tables.h"

#include <array>

namespace {

using calendar_tables::Gan;
using calendar_tables::Zhi;

constexpr int32_t mod(int64_t a, int32_t n) {
    const auto r = static_cast<int32_t>(a % n);
    return r < 0 ? r + n : r;
}

// The pillar with stem s and branch b (of the same parity).
constexpr int32_t pillarOf(int32_t stem, int32_t branch) {
    return mod(6 * stem - 5 * branch, 60);
}

// 1900-01-31 (day 32) is 甲辰 (40): the day cycle runs on without a break.
constexpr int32_t dayPillarOf(int64_t dayNumber) {
    return mod(dayNumber + 8, 60);
}

// 1900-01-31 is 箕 (6), a Wednesday as 箕水豹 says; the 28 mansions run on without a break.
constexpr int32_t mansionOf(int64_t dayNumber) {
    return mod(dayNumber + 2, 28);
}

static_assert(pillarOf(0, 4) == 40 && pillarOf(9, 11) == 59);
static_assert(dayPillarOf(calendar_days::dayNumber(2024, 2, 10)) == 40);  // 春节 2024, 甲辰

// 建除: 建 falls on the day whose branch is the month's; each later branch takes the next.
constexpr std::array<std::string_view, 12> Officers = {"建", "除", "满", "平", "定", "执",
                                                       "破", "危", "成", "收", "开", "闭"};

// The twelve gods in their round; 青龙 starts on 子 days in 寅 and 申 months, two branches
// later in each following month (协纪辨方书's 黄道 rule).
constexpr std::array<std::string_view, 12> Gods = {"青龙", "明堂", "天刑", "朱雀", "金匮", "天德",
                                                   "白虎", "玉堂", "天牢", "玄武", "司命", "勾陈"};
constexpr std::array<bool, 12> YellowPath = {true,  true,  false, false, true,  true,
                                             false, true,  false, false, true,  false};

// The 28 mansions from 角; their 七曜 repeat 木金土日月火水 (so 房, 虚, 昴, 星 are 日, a Sunday).
constexpr std::array<std::string_view, 28> Mansions = {
    "角", "亢", "氐", "房", "心", "尾", "箕", "斗", "牛", "女", "虚", "危", "室", "壁",
    "奎", "娄", "胃", "昴", "毕", "觜", "参", "井", "鬼", "柳", "星", "张", "翼", "轸"};
constexpr std::array<std::string_view, 7> Luminaries = {"木", "金", "土", "日", "月", "火", "水"};
// 吉 and 凶 of each mansion, as the 二十八宿 verses give them.
constexpr std::array<bool, 28> LuckyMansions = {
    true,  false, false, true,  false, true,  true,  true,  false, false, false, false, true, true,
    false, true,  true,  false, true,  false, true,  true,  false, false, false, true,  false, true};

// The 煞 lies opposite the day branch's triad: 申子辰 south, 巳酉丑 east, 寅午戌 north,
// 亥卯未 west; branch % 4 picks the triad.
constexpr std::array<std::string_view, 4> EvilDirections = {"南", "东", "北", "西"};

constexpr std::array<std::string_view, 10> Numbers = {"", "一", "二", "三", "四",
                                                      "五", "六", "七", "八", "九"};
constexpr std::array<std::string_view, 4> HeatPeriods = {"", "初伏", "中伏", "末伏"};

constexpr int32_t kGeng = 6;  // 庚

// The 60 pillar names back to back, stem then branch (each three bytes of UTF-8), so a name
// is a view and the day information builds its lines without allocating.
constexpr std::size_t kPillarBytes = 6;
constexpr std::array<char, 60 * kPillarBytes> PillarNames = [] {
    std::array<char, 60 * kPillarBytes> names{};
    for (std::size_t p = 0; p < 60; ++p) {
        const std::string_view stem = Gan[p % 10], branch = Zhi[p % 12];
        for (std::size_t i = 0; i < 3; ++i) {
            names[p * kPillarBytes + i] = stem[i];
            names[p * kPillarBytes + 3 + i] = branch[i];
        }
    }
    return names;
}();
static_assert(std::string_view(PillarNames.data() + 40 * kPillarBytes, kPillarBytes) == "甲辰");

// The first day on or after `day` whose stem is 庚.
int64_t gengOnOrAfter(int64_t day) {
    return day + mod(kGeng - dayPillarOf(day) % 10, 10);
}

// The latest term of the kinds in `step` (2: the 节 only, 1: every term) on or before the
// day, as (year, term index). Term 2(m-1) (a 节) and 2m-1 fall in Gregorian month m.
struct TermOf {
    int32_t year;
    int32_t k;
};
TermOf latestTerm(int64_t dayNumber, const calendar_days::Ymd& date, int32_t step) {
    for (int32_t k = step == 2 ? 2 * (date.month - 1) : 2 * date.month - 1; k >= 0; k -= step)
        if (solar_terms::termDay(date.year, k) <= dayNumber)
            return {date.year, k};
    return {date.year - 1, step == 2 ? 22 : 23};
}

// 数九: nine periods of nine days from the day of 冬至.
void countNines(almanac::Day& day, int64_t dayNumber, int32_t year) {
    int64_t start = solar_terms::termDay(year, 23);
    if (dayNumber < start)
        start = solar_terms::termDay(year - 1, 23);
    const int64_t days = dayNumber - start;
    if (days >= 0 && days < 81) {
        day.ninePeriod = static_cast<int32_t>(days / 9) + 1;
        day.nineDay = static_cast<int32_t>(days % 9) + 1;
    }
}

// 三伏: 初伏 from the third 庚 day from 夏至 (the day itself counting), 中伏 from the fourth
// until 末伏, which begins on the first 庚 day from 立秋; 初伏 and 末伏 last ten days.
void countHeat(almanac::Day& day, int64_t dayNumber, int32_t year) {
    const int64_t first = gengOnOrAfter(solar_terms::termDay(year, 11)) + 20;
    const int64_t middle = first + 10;
    const int64_t last = gengOnOrAfter(solar_terms::termDay(year, 14));
    const auto set = [&](int32_t period, int64_t start) {
        day.heatPeriod = period;
        day.heatDay = static_cast<int32_t>(dayNumber - start) + 1;
    };
    if (dayNumber >= first && dayNumber < middle)
        set(1, first);
    else if (dayNumber >= middle && dayNumber < last)
        set(2, middle);
    else if (dayNumber >= last && dayNumber < last + 10)
        set(3, last);
}

}  // namespace

namespace almanac {

std::optional<Day> dayOf(int64_t dayNumber) {
    if (dayNumber < kFirstDay || dayNumber > kLastDay)
        return std::nullopt;
    const calendar_days::Ymd date = calendar_days::fromDayNumber(dayNumber);
    Day day;
    const int32_t year = dayNumber >= solar_terms::termDay(date.year, 2) ? date.year : date.year - 1;
    day.yearPillar = mod(year - 1984, 60);  // 1984 is 甲子
    // The 节 opening the month: 小寒 of 1900 opened a 丁丑 (13) month, and months run on.
    const TermOf opening = latestTerm(dayNumber, date, 2);
    day.monthPillar = mod(int64_t{opening.year} * 12 + opening.k / 2 + 13, 60);
    day.dayPillar = dayPillarOf(dayNumber);
    day.firstHourPillar = (day.dayPillar % 5) * 12;  // 五鼠遁: 甲己 days start at 甲子
    const int32_t monthBranch = day.monthPillar % 12, dayBranch = day.dayPillar % 12;
    day.officer = mod(dayBranch - monthBranch, 12);
    day.god = mod(dayBranch - 2 * (monthBranch - 2), 12);
    day.mansion = mansionOf(dayNumber);
    countNines(day, dayNumber, date.year);
    countHeat(day, dayNumber, date.year);
    // The 候 change every five days from each term; the third lasts until the next term.
    const TermOf term = latestTerm(dayNumber, date, 1);
    const int64_t sinceTerm = dayNumber - solar_terms::termDay(term.year, term.k);
    day.phenology = term.k * 3 + static_cast<int32_t>(sinceTerm < 10 ? sinceTerm / 5 : 2);
    const almanac_tables::DayActs& acts =
        almanac_tables::DayActsTable[static_cast<std::size_t>(monthBranch * 60 + day.dayPillar)];
    day.yi = almanac_tables::ActLists[acts.yi];
    day.ji = almanac_tables::ActLists[acts.ji];
    day.goodGods = almanac_tables::GodLists[acts.goodGods];
    day.badGods = almanac_tables::GodLists[acts.badGods];
    return day;
}

std::string_view pillarName(int32_t pillar) {
    const auto p = static_cast<std::size_t>(mod(pillar, 60));
    return {PillarNames.data() + p * kPillarBytes, kPillarBytes};
}

std::string_view naYin(int32_t pillar) {
    return almanac_tables::NaYin[static_cast<std::size_t>(mod(pillar, 60) / 2)];
}

std::string_view officerName(int32_t officer) {
    return Officers[static_cast<std::size_t>(mod(officer, 12))];
}

std::string_view godName(int32_t god) { return Gods[static_cast<std::size_t>(mod(god, 12))]; }

bool isYellowPath(int32_t god) { return YellowPath[static_cast<std::size_t>(mod(god, 12))]; }

// 天克地冲: the branch opposite the day's, the stem the day's stem overcomes (four on).
int32_t clashPillar(int32_t dayPillar) {
    const int32_t p = mod(dayPillar, 60);
    return pillarOf((p % 10 + 4) % 10, (p % 12 + 6) % 12);
}

std::string clashText(int32_t dayPillar) {
    const int32_t clash = clashPillar(dayPillar);
    return "冲" + std::string(calendar_tables::Animals[static_cast<std::size_t>(clash % 12)]) + "(" +
           std::string(pillarName(clash)) + ")";
}

std::string_view evilDirection(int32_t dayPillar) {
    return EvilDirections[static_cast<std::size_t>(mod(dayPillar, 60) % 12 % 4)];
}

std::string_view fetalGod(int32_t dayPillar) {
    return almanac_tables::FetalGod[static_cast<std::size_t>(mod(dayPillar, 60))];
}

std::string_view pengZuStem(int32_t dayPillar) {
    return almanac_tables::PengZuStem[static_cast<std::size_t>(mod(dayPillar, 60) % 10)];
}

std::string_view pengZuBranch(int32_t dayPillar) {
    return almanac_tables::PengZuBranch[static_cast<std::size_t>(mod(dayPillar, 60) % 12)];
}

std::string_view mansionName(int32_t mansion) {
    return Mansions[static_cast<std::size_t>(mod(mansion, 28))];
}

std::string_view mansionLuminary(int32_t mansion) {
    return Luminaries[static_cast<std::size_t>(mod(mansion, 28) % 7)];
}

bool isLuckyMansion(int32_t mansion) {
    return LuckyMansions[static_cast<std::size_t>(mod(mansion, 28))];
}

std::string_view phenologyName(int32_t phenology) {
    return almanac_tables::Phenology[static_cast<std::size_t>(mod(phenology, 72))];
}

std::string nineText(const Day& day) {
    if (day.ninePeriod < 1 || day.ninePeriod > 9)
        return {};
    return std::string(Numbers[static_cast<std::size_t>(day.ninePeriod)]) + "九第" +
           std::to_string(day.nineDay) + "天";
}

std::string heatText(const Day& day) {
    if (day.heatPeriod < 1 || day.heatPeriod > 3)
        return {};
    return std::string(HeatPeriods[static_cast<std::size_t>(day.heatPeriod)]) + "第" +
           std::to_string(day.heatDay) + "天";
}

}  // namespace almanac
