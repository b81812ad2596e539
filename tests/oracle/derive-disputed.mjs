// Derives, from an astronomical computation that shares no tables with the engine (npm
// astronomia: VSOP87B for the Sun, ELP/MPP02 for the Moon, its own ΔT), the days 1900..2100
// on which published tables may put a month start or a solar term a day apart:
// - the two days beside a midnight (UTC+8) that a new moon or a term lies within two
//   minutes of. Two minutes is about how far the ΔT forecasts of the coming decades part,
//   and more than the theories' own error (seconds);
// - before 1929, when the tables reckoned in Beijing local mean time (14 min 20 s behind
//   UTC+8) as often as not, the two days beside the midnight of an instant that the two
//   reckonings put on different days.
// Run from this folder:
//   npm ci && node derive-disputed.mjs
// It writes:
//   ../data/disputed-days.txt          one line per instant: its time in UTC+8, what it
//                                      is, ΔT, and the two days on either side of that
//                                      midnight
//   ../../engine/disputed_days_table.h the same instants for the engine: the day number of
//                                      the day that begins at that midnight, and what it is
// It also checks every new moon and term of the range against the engine's month starts
// (../data/lunar-months.txt) and term days (../data/solar-terms.txt), and prints where
// they part: only near-midnight instants and, before 1929, the months the historical
// tables reckoned in Beijing local mean time may.
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { deltat, elp, moonphase, nutation, planetposition, solar } = require("astronomia");
const earth = new planetposition.Planet(require("astronomia/data/vsop87Bearth").default);
const moon = new elp.Moon(require("astronomia/data/elpMppDeFull").default);
const version = JSON.parse(readFileSync("node_modules/astronomia/package.json", "utf8")).version;

const WINDOW = 120;                 // seconds either side of midnight
const JD_DAY0 = 2415018.5;          // 1899-12-30 00:00, day 0 of the engine
const BEIJING = 8 / 24;             // UTC+8
const LOCAL_MEAN = (116 + 25 / 60) / 360;  // Beijing local mean time, 116°25′ E
const termNames = ["小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
                   "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"];

const TAU = 2 * Math.PI;
const wrap = (x) => ((x % TAU) + TAU + Math.PI) % TAU - Math.PI;  // into -π..π
const sunLongitude = (jde) => solar.apparentVSOP87(earth, jde).lon;
// Apparent: the geometric place of date, seen light-time late, plus nutation in longitude.
const moonLongitude = (jde) => moon.position(jde - moon.lightTime(jde)).lon + nutation.nutation(jde)[0];

// Solves f(jde) = 0 near a first guess by the secant method.
function solve(f, guess) {
  let a = guess, b = guess + 0.01, fa = f(a), fb = f(b);
  for (let i = 0; i < 30 && Math.abs(b - a) > 1e-9; i++) {
    const c = b - (fb * (b - a)) / (fb - fa);
    a = b; fa = fb; b = c; fb = f(c);
  }
  return b;
}

const decimalYear = (jd) => 2000 + (jd - 2451545.0) / 365.25;
// The instant as a UT Julian day, from the dynamical time the theories use.
const universal = (jde) => {
  const dT = deltat.deltaT(decimalYear(jde));
  return { jd: jde - dT / 86400, deltaT: dT };
};

const pad = (n, w = 2) => String(Math.floor(n)).padStart(w, "0");
function isoDay(dayNumber) {
  const d = new Date(Date.UTC(1899, 11, 30) + dayNumber * 86400000);
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
}
// Local day number and seconds into that day of a UT instant in a zone of `offset` days.
function localOf(jd, offset) {
  const t = jd + offset - JD_DAY0;
  const day = Math.floor(t);
  return { day, second: (t - day) * 86400 };
}
const clock = (second) => {
  const s = Math.floor(second);
  return `${pad(s / 3600)}:${pad((s % 3600) / 60)}:${pad(s % 60)}`;
};

// The instants: every new moon from the first month of the tables (1900-01-31) and every
// term of 1900..2100, by their UTC+8 day.
const FIRST_DAY = 32, LAST_DAY = localOf(2488434.5, 0).day;  // 1900-01-31, 2101-01-01
const instants = [];
// From one new moon to the next: a mean month on, then solved; the lunations are checked
// to follow each other at 29.2 to 29.9 days, so none is skipped or found twice.
for (let guess = moonphase.newMoon(1899.95), last = null; ; guess += 29.530589) {
  const jde = solve((t) => wrap(moonLongitude(t) - sunLongitude(t)), guess);
  if (last !== null && !(jde - last > 29.2 && jde - last < 29.9))
    throw new Error(`new moons ${last} and ${jde} are not a month apart`);
  last = guess = jde;
  const { jd, deltaT } = universal(jde);
  const at = localOf(jd, BEIJING);
  if (at.day < FIRST_DAY) continue;
  if (at.day >= LAST_DAY) break;
  instants.push({ kind: "朔", jd, deltaT, at });
}
for (let y = 1900; y <= 2100; y++) {
  for (let k = 0; k < 24; k++) {
    // 小寒 is at 285°, each term 15° on; the Sun moves about 0.9856° a day.
    const target = ((285 + 15 * k) % 360) * Math.PI / 180;
    const guess = Date.UTC(y, 0, 6) / 86400000 + 2440587.5 + k * 15.2184;
    const jde = solve((t) => wrap(sunLongitude(t) - target), guess);
    const { jd, deltaT } = universal(jde);
    instants.push({ kind: termNames[k], term: k, jd, deltaT, at: localOf(jd, BEIJING) });
  }
}

// Check against the engine's days.
const monthStarts = new Set(readFileSync("../data/lunar-months.txt", "utf8").trim().split("\n")
  .map((line) => line.split(" ")[0]));
const termDays = new Map(readFileSync("../data/solar-terms.txt", "utf8").trim().split("\n").map((line) => {
  const [year, k, day] = line.split(" ");
  return [`${year} ${k}`, day];
}));
const near = (at) => at.second < WINDOW || at.second > 86400 - WINDOW;
// Before 1929 the published tables reckoned in Beijing local mean time, 14 min 20 s behind
// UTC+8: an instant between the two midnights falls on different days by the two.
const parts = (i) => i.at.day < localOf(2425612.5, 0).day && localOf(i.jd, LOCAL_MEAN).day !== i.at.day;  // 1929-01-01
let moons = 0, terms = 0;
const parted = [];
for (const i of instants) {
  const day = isoDay(i.at.day);
  const agrees = i.term === undefined ? monthStarts.has(day) : termDays.get(`${day.slice(0, 4)} ${i.term}`) === day;
  if (i.term === undefined) moons++; else terms++;
  if (!agrees) {
    const lmt = localOf(i.jd, LOCAL_MEAN);
    parted.push(`${i.kind} ${day} ${clock(i.at.second)} UTC+8 (${isoDay(lmt.day)} ${clock(lmt.second)} local mean time)` +
                `${near(i.at) ? " near midnight" : ""}: the engine's day differs`);
  }
}
if (moons !== 2486 || terms !== 201 * 24) throw new Error(`${moons} new moons, ${terms} terms`);

// The disputed instants, in time order; the day after the midnight they are next to.
const disputed = instants.filter((i) => near(i.at) || parts(i)).sort((a, b) => a.jd - b.jd).map((i) => {
  const after = i.at.second < 43200 ? i.at.day : i.at.day + 1;
  return { ...i, after };
});

const header = [
  `# Derived by tests/oracle/derive-disputed.mjs from astronomia ${version} (VSOP87B Sun, ELP/MPP02 Moon,`,
  "# apparent longitudes, its ΔT): the new moons (朔) and solar terms of 1900..2100 that lie within",
  `# ${WINDOW} s of a midnight in UTC+8, and those before 1929 that Beijing local mean time puts on`,
  "# the day before. One line per instant: its date and time in UTC+8, what it is, ΔT in seconds,",
  "# then the two days on either side of that midnight, which are the disputed ones.",
];
writeFileSync("../data/disputed-days.txt", [...header, ...disputed.map((i) =>
  `${isoDay(i.at.day)} ${clock(i.at.second)} ${i.kind} ${i.deltaT.toFixed(1)} ${isoDay(i.after - 1)} ${isoDay(i.after)}`)]
  .join("\n") + "\n");

writeFileSync("../../engine/disputed_days_table.h", `// Generated by tests/oracle/derive-disputed.mjs from astronomia ${version}; do not edit.
// The new moons and solar terms of 1900..2100 within ${WINDOW} s of a midnight in Beijing time
// (UTC+8), by VSOP87B, ELP/MPP02 and the package's ΔT, and those before 1929 that Beijing
// local mean time puts on the day before: on the two days beside that midnight the month
// start or the term depends on seconds that a ΔT forecast decides, or on the convention.
#pragma once

#include <array>
#include <cstdint>

namespace disputed_days_table {

struct Instant {
    int32_t dayAfter;  // day number (days since 1899-12-30) of the day the midnight begins
    int8_t term;       // 0 = 小寒 .. 23 = 冬至; -1 for a new moon
};

constexpr std::array<Instant, ${disputed.length}> Instants = {{
${disputed.map((i) => `    {${i.after}, ${i.term === undefined ? -1 : i.term}},  // ${isoDay(i.at.day)} ${clock(i.at.second)} ${i.kind}`).join("\n")}
}};

}  // namespace disputed_days_table
`);

console.log(`${moons} new moons, ${terms} terms; ${disputed.length} disputed`);
for (const i of disputed) console.log(`  ${isoDay(i.at.day)} ${clock(i.at.second)} ${i.kind} ΔT ${i.deltaT.toFixed(1)} s`);
for (const line of parted) console.log(line);
