// Derives the day almanac of every day 1900-01-31..2101-01-28 from the independent npm
// package lunar-javascript, checks it against lunisolar (another author) where that answers,
// and writes the 宜忌 and 神煞 table the engine carries. Run from this folder:
//   npm ci && node derive-almanac.mjs
// It writes:
//   ../data/almanac-days.txt   one line per day from the first day on; see its header
//   ../data/almanac-lunisolar.txt  the days on which lunisolar answers otherwise than
//                              lunar-javascript, with lunisolar's answers
//   ../../engine/almanac_tables.h  the almanac's texts: 纳音, 胎神, 彭祖百忌, 物候, and 宜/忌 and
//                              吉神/凶煞 by (month branch, day pillar)
import { readFileSync, writeFileSync } from "node:fs";
// lunisolar reads dates in local time: one without summer time keeps its hours whole.
process.env.TZ = "UTC";
import { createRequire } from "node:module";
import lunar from "lunar-javascript";

const require = createRequire(import.meta.url);
const lunisolar = require("lunisolar");
lunisolar.locale(require("lunisolar/locale/zh-cn.js"))
  .locale(require("lunisolar/plugins/theGods/locale/zh-cn.js"))
  .locale(require("lunisolar/plugins/fetalGod/locale/zh-cn.js"));
lunisolar.extend(require("lunisolar/plugins/theGods.js"));
lunisolar.extend(require("lunisolar/plugins/fetalGod.js"));
const { Solar, LunarUtil } = lunar;
const version = (name) => JSON.parse(readFileSync(`node_modules/${name}/package.json`, "utf8")).version;

const FIRST = Date.UTC(1900, 0, 31), LAST = Date.UTC(2101, 0, 28);
const pad = (n) => String(n).padStart(2, "0");
const isoOf = (d) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
const jiaZi = (ganZhi) => LunarUtil.getJiaZiIndex(ganZhi);  // 0 = 甲子 .. 59 = 癸亥
const list = (words) => words.join(" ");
// The 时训 text of the 72 候 has 寒露's third 候 as 菊有黄华 (华, the old word for a
// flower); the package writes the modern 花.
const classicalWuHou = (name) => (name === "菊有黄花" ? "菊有黄华" : name);

// Each field has a dictionary of its texts in order of first appearance; a day line holds
// the index of each field's text in base 62, one character per field (two where the
// dictionary has more than 62 entries).
const fields = ["yearPillar", "monthPillar", "dayPillar", "hourFirst", "hourLate", "dayNaYin", "yearNaYin",
                "zhiXing", "tianShen", "tianShenType", "chong", "sha", "tai", "pengZuGan", "pengZuZhi",
                "xiu", "zheng", "xiuLuck", "shuJiu", "fu", "wuHou", "yi", "ji", "jiShen", "xiongSha"];
const dicts = Object.fromEntries(fields.map((f) => [f, new Map()]));
const digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const rawDays = [];

// (month branch, day pillar) -> the four lists, to show they depend on nothing else.
const acts = new Map();
const lunisolarDiffs = [];
let lunisolarDays = 0;

for (let t = FIRST; t <= LAST; t += 86400000) {
  const d = new Date(t);
  const y = d.getUTCFullYear(), m = d.getUTCMonth() + 1, day = d.getUTCDate();
  const l = Solar.fromYmd(y, m, day).getLunar();
  const times = l.getTimes();  // 13: 00:00 (子), 01:00 丑 .. 21:00 亥, 23:00 (the next 子)
  const first = jiaZi(times[0].getGanZhi());
  for (let h = 1; h < 12; h++)
    if (jiaZi(times[h].getGanZhi()) !== (first + h) % 60)
      throw new Error(`${isoOf(d)}: hour pillars not consecutive`);
  const shuJiu = l.getShuJiu(), fu = l.getFu();
  const values = {
    yearPillar: l.getYearInGanZhiByLiChun(), monthPillar: l.getMonthInGanZhi(), dayPillar: l.getDayInGanZhi(),
    hourFirst: times[0].getGanZhi(), hourLate: times[12].getGanZhi(),
    dayNaYin: l.getDayNaYin(), yearNaYin: l.getYearNaYin(),  // the year's by the lunar new year, see below
    zhiXing: l.getZhiXing(), tianShen: l.getDayTianShen(), tianShenType: l.getDayTianShenType(),
    chong: l.getDayChongDesc(), sha: l.getDaySha(), tai: l.getDayPositionTai(),
    pengZuGan: l.getPengZuGan(), pengZuZhi: l.getPengZuZhi(),
    xiu: l.getXiu(), zheng: l.getZheng(), xiuLuck: l.getXiuLuck(),
    shuJiu: shuJiu ? shuJiu.toFullString() : "", fu: fu ? fu.toFullString() : "", wuHou: classicalWuHou(l.getWuHou()),
    yi: list(l.getDayYi()), ji: list(l.getDayJi()), jiShen: list(l.getDayJiShen()), xiongSha: list(l.getDayXiongSha()),
  };
  // getYearNaYin follows the lunar year; the almanac's year is the one from 立春.
  values.yearNaYin = LunarUtil.NAYIN[values.yearPillar];
  rawDays.push(fields.map((f) => {
    const dict = dicts[f];
    if (!dict.has(values[f])) dict.set(values[f], dict.size);
    return dict.get(values[f]);
  }));

  const key = `${values.monthPillar.slice(1)} ${values.dayPillar}`;
  const four = [values.yi, values.ji, values.jiShen, values.xiongSha].join("|");
  if (acts.has(key) && acts.get(key) !== four)
    throw new Error(`${isoOf(d)}: 宜忌 of ${key} differ from an earlier day's`);
  acts.set(key, four);

  // lunisolar changes the day at 23:00, so it is asked at noon, its hours at half past.
  const iso = isoOf(d);
  let other;
  try {
    other = lunisolarOf(iso);
  } catch {
    continue;  // a day it does not answer
  }
  lunisolarDays++;
  const ours = { ...values, chong: values.chong.slice(2, 3), tai: values.tai.replace(/ /g, "").slice(-3) };
  const differing = Object.keys(other).filter((k) => other[k] !== ours[k]);
  if (differing.length) lunisolarDiffs.push(`${iso} ${differing.map((k) => `${k}=${other[k]}`).join(" ")}`);
}

function lunisolarOf(iso) {
  const s = lunisolar(`${iso} 12:00`);
  const c = s.char8;
  return {
    yearPillar: c.year.toString(), monthPillar: c.month.toString(), dayPillar: c.day.toString(),
    hourFirst: lunisolar(`${iso} 00:30`).char8.hour.toString(), hourLate: lunisolar(`${iso} 23:30`).char8.hour.toString(),
    zhiXing: s.theGods.getDuty12God().name, tianShen: s.theGods.getBy12God("day").name,
    chong: c.day.branch.conflict.toString(),
    // Its wording of the place differs on some pillars (门鸡栖 for 占门栖): the direction is
    // the fact both state.
    tai: s.fetalGod.slice(-3),
  };
}

const encode = (i, width) => (width === 1 ? digits[i] : digits[Math.floor(i / 62)] + digits[i % 62]);
const widths = fields.map((f) => (dicts[f].size > 62 ? 2 : 1));
if (fields.some((f) => dicts[f].size > 62 * 62)) throw new Error("dictionary too large");
const header = [
  `# Generated by tests/oracle/derive-almanac.mjs from lunar-javascript ${version("lunar-javascript")}; do not edit.`,
  "# The almanac of every day from the first day on, for Solar.fromYmd(day).getLunar():",
  "# yearPillar getYearInGanZhiByLiChun, monthPillar getMonthInGanZhi, dayPillar getDayInGanZhi,",
  "# hourFirst / hourLate getTimes()[0] / [12] (00:00 and 23:00; the hours between follow the first",
  "# in the 60-cycle), dayNaYin getDayNaYin, yearNaYin the 纳音 of yearPillar, zhiXing getZhiXing,",
  "# tianShen getDayTianShen, tianShenType getDayTianShenType, chong getDayChongDesc, sha getDaySha,",
  "# tai getDayPositionTai, pengZuGan/Zhi getPengZuGan/Zhi, xiu getXiu, zheng getZheng, xiuLuck",
  "# getXiuLuck, shuJiu / fu getShuJiu / getFu toFullString (empty when none), wuHou getWuHou (菊有黄花 as 菊有黄华),",
  "# yi getDayYi, ji getDayJi, jiShen getDayJiShen, xiongSha getDayXiongSha (words space-separated).",
  "# A 'dict' line lists a field's texts, tab-separated; each day line holds, field by field, the",
  "# index of its text in base 62 (0-9A-Za-z), two characters where the dictionary has more than 62.",
  `first ${isoOf(new Date(FIRST))}`,
  ...fields.map((f) => ["dict " + f, ...dicts[f].keys()].join("\t")),
];
writeFileSync("../data/almanac-days.txt",
  [...header, ...rawDays.map((r) => r.map((i, k) => encode(i, widths[k])).join(""))].join("\n") + "\n");
writeFileSync("../data/almanac-lunisolar.txt", [
  `# Generated by tests/oracle/derive-almanac.mjs from lunisolar ${version("lunisolar")}; do not edit.`,
  "# The days on which lunisolar (asked at noon, its hours at 00:30 and 23:30) answers otherwise than",
  "# lunar-javascript in almanac-days.txt, with lunisolar's answers; chong is the clashing branch, tai",
  `# the direction of the 胎神. It answered ${lunisolarDays} days.`,
  ...lunisolarDiffs].join("\n") + "\n");

// The table the engine carries: row = month branch (0 = 子) * 60 + day pillar.
const branches = "子丑寅卯辰巳午未申酉戌亥";
const actLists = new Map(), godLists = new Map();
const indexIn = (map, text) => { if (!map.has(text)) map.set(text, map.size); return map.get(text); };
const rows = [];
for (let b = 0; b < 12; b++)
  for (let p = 0; p < 60; p++) {
    const key = `${branches[b]} ${LunarUtil.JIA_ZI[p]}`;
    if (!acts.has(key)) throw new Error(`no day has ${key}`);
    const [yi, ji, good, bad] = acts.get(key).split("|");
    rows.push(`    {${indexIn(actLists, yi)}, ${indexIn(actLists, ji)}, ${indexIn(godLists, good)}, ${indexIn(godLists, bad)}},  // ${key}`);
  }
const quoted = (map) => [...map.keys()].map((k) => `    "${k}",`).join("\n");
const strings = (texts) => texts.map((k) => `"${k}"`).join(", ");
// The texts the engine looks up by rules of its own: 纳音 by pairs of pillars, 胎神 by pillar,
// 彭祖百忌 by stem and branch, the 72 候 three to a term (0 = 小寒's first).
const naYin = [], tai = [], wuHou = [];
for (let p = 0; p < 60; p += 2) naYin.push(LunarUtil.NAYIN[LunarUtil.JIA_ZI[p]]);
for (let p = 0; p < 60; p++) tai.push(LunarUtil.POSITION_TAI_DAY[p]);
const termNames = ["小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
                   "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"];
for (const name of termNames)
  for (let i = 0; i < 3; i++) wuHou.push(classicalWuHou(LunarUtil.WU_HOU[LunarUtil.JIE_QI.indexOf(name) * 3 + i]));
writeFileSync("../../engine/almanac_tables.h", `// Generated by tests/oracle/derive-almanac.mjs from lunar-javascript ${version("lunar-javascript")}; do not edit.
// The almanac's texts. Source: lunar-javascript by 6tail, MIT licence: its LunarUtil tables
// NAYIN, POSITION_TAI_DAY, PENGZU_GAN, PENGZU_ZHI and WU_HOU, and the 宜 and 忌 (the 通书
// wording) and the day's 吉神 and 凶煞 as its getDayYi, getDayJi, getDayJiShen and
// getDayXiongSha answer them from its DAY_YI_JI and DAY_SHEN_SHA tables.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace almanac_tables {

// 纳音 of the pillars 2i and 2i + 1 (0 = 甲子).
constexpr std::array<std::string_view, 30> NaYin = {${strings(naYin)}};

// 胎神 of the day pillar (0 = 甲子): where it sits, then the side of the house.
constexpr std::array<std::string_view, 60> FetalGod = {
    ${strings(tai)}};

// 彭祖百忌 of the day's stem (0 = 甲) and branch (0 = 子).
constexpr std::array<std::string_view, 10> PengZuStem = {${strings(LunarUtil.PENGZU_GAN.slice(1))}};
constexpr std::array<std::string_view, 12> PengZuBranch = {${strings(LunarUtil.PENGZU_ZHI.slice(1))}};

// The 72 候, three to a term from 0 = 小寒's first.
constexpr std::array<std::string_view, 72> Phenology = {
    ${strings(wuHou)}};

// 宜 and 忌 lists, words space-separated.
constexpr std::array<std::string_view, ${actLists.size}> ActLists = {
${quoted(actLists)}
};

// 吉神 and 凶煞 lists, names space-separated.
constexpr std::array<std::string_view, ${godLists.size}> GodLists = {
${quoted(godLists)}
};

struct DayActs {
    uint16_t yi, ji;             // into ActLists
    uint16_t goodGods, badGods;  // into GodLists
};

// Row = month branch by the 节 (0 = 子) * 60 + day pillar (0 = 甲子).
constexpr std::array<DayActs, 720> DayActsTable = {{
${rows.join("\n")}
}};

}  // namespace almanac_tables
`);
console.error(`${rawDays.length} days; ${acts.size} (branch, pillar) keys; ${actLists.size} 宜忌 lists, ` +
              `${godLists.size} 神煞 lists; lunisolar answered ${lunisolarDays} days, differs on ${lunisolarDiffs.length}`);
