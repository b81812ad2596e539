// The day almanac (黄历) of a Gregorian day: its stem-branch pillars, 建除, the day's god
// of the 黄道/黑道 round, 冲煞, 胎神, 彭祖百忌, the lunar mansion, 数九 and 三伏, the 候 and
// the 宜忌 with their gods. Months and years count from the day of their term (whole-day
// switch), by the engine's solar-term instants in Beijing time.
#pragma once

#include "engine/clsDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace almanac {

// The days the almanac answers: those of the lunar tables.
inline constexpr int64_t kFirstDay = clsDate::kFirstLunarDay;
inline constexpr int64_t kLastDay = clsDate::kLastLunarDay;

// Pillars are indices into the 60-cycle: 0 = 甲子 .. 59 = 癸亥; stem = pillar % 10,
// branch = pillar % 12.
struct Day {
    int32_t yearPillar = 0;   // the year from the day of 立春
    int32_t monthPillar = 0;  // the month from the day of its 节 (立春, 惊蛰 .. 小寒)
    int32_t dayPillar = 0;
    // The 子 hour (00:00-00:59); hour h (0 = 子 .. 11 = 亥) is firstHourPillar + h. The
    // hour 23:00-23:59 is counted as the next day's 子 hour.
    int32_t firstHourPillar = 0;
    int32_t officer = 0;    // 建除十二值星: 0 = 建 .. 11 = 闭
    int32_t god = 0;        // 黄道/黑道十二神: 0 = 青龙 .. 11 = 勾陈
    int32_t mansion = 0;    // 二十八宿: 0 = 角 .. 27 = 轸
    int32_t ninePeriod = 0; // 数九: 1 = 一九 .. 9 = 九九; 0 outside the 81 days
    int32_t nineDay = 0;    // 1..9
    int32_t heatPeriod = 0; // 三伏: 1 = 初伏, 2 = 中伏, 3 = 末伏; 0 outside
    int32_t heatDay = 0;    // 1..20
    int32_t phenology = 0;  // 72 候: 0 = 小寒's first .. 71
    std::string_view yi, ji;              // 宜 and 忌, words space-separated
    std::string_view goodGods, badGods;   // 吉神宜趋 and 凶煞宜忌, the same
};

// The almanac of a day number (days since 1899-12-30); none outside kFirstDay..kLastDay.
std::optional<Day> dayOf(int64_t dayNumber);

// Names. Every index argument is taken modulo its cycle.
std::string_view pillarName(int32_t pillar);       // "甲子"
std::string_view naYin(int32_t pillar);            // "海中金"
std::string_view officerName(int32_t officer);     // "建"
std::string_view godName(int32_t god);             // "青龙"
bool isYellowPath(int32_t god);                    // 黄道 (else 黑道)
int32_t clashPillar(int32_t dayPillar);            // the pillar the day clashes with
std::string clashText(int32_t dayPillar);          // "冲龙(壬辰)"
std::string_view evilDirection(int32_t dayPillar); // the 煞's side: "北"
std::string_view fetalGod(int32_t dayPillar);      // "房床栖 房内中"
std::string_view pengZuStem(int32_t dayPillar);    // "戊不受田田主不祥"
std::string_view pengZuBranch(int32_t dayPillar);  // "戌不吃犬作怪上床"
std::string_view mansionName(int32_t mansion);     // "角"
std::string_view mansionLuminary(int32_t mansion); // 七曜: "日" .. "土", as the weekday
bool isLuckyMansion(int32_t mansion);
std::string_view phenologyName(int32_t phenology); // "东风解冻"
std::string nineText(const Day& day);              // "三九第5天"; "" outside 数九
std::string heatText(const Day& day);              // "中伏第12天"; "" outside 三伏

}  // namespace almanac
