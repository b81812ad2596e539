// Prints where the second sources of the lunar months differ from the engine (whose
// months are lunar-months.txt, which its tests hold it to day by day): Debian's
// python3-lunardate (lunardate-months.txt, from derive-lunardate.py) and ICU
// (icu-months.txt, from derive-icu.mjs). For each run of differing days it gives both
// lunar dates of its first day, and the new moons and principal terms (中气) from two
// days before to two days after, in Beijing time from lunar-javascript's astronomy: a
// new moon or a term close to midnight is what makes sources part. Run from this folder:
//   node compare-sources.mjs
import { readFileSync } from "node:fs";
import lunar from "lunar-javascript";
const { ShouXingUtil, Solar, LunarYear } = lunar;

const DAY = 86400000;
const iso = (t) => new Date(t).toISOString().slice(0, 10);

// Every day's lunar date (year, month, leap, day) from a file of month starts; a last
// line "YYYY-MM-DD end" closes the last month (lunar-months.txt has none: its last month
// is left out, and the sources' days there with it).
function daysOf(file) {
  const starts = readFileSync(`../data/${file}`, "utf8").trim().split("\n").map((line) => {
    const [date, year, month, leap] = line.split(" ");
    if (year === "end") return { t: Date.parse(date + "T00:00:00Z"), label: "end" };
    return { t: Date.parse(date + "T00:00:00Z"), label: `${year}-${leap === "1" ? "闰" : ""}${month}` };
  });
  const days = new Map();
  for (let i = 0; i + 1 < starts.length; i++)
    for (let t = starts[i].t, n = 1; t < starts[i + 1].t; t += DAY, n++) days.set(t, `${starts[i].label}-${n}`);
  return days;
}

// Beijing-time text of a Julian day.
const clock = (jd) => Solar.fromJulianDay(jd).toYmdHms();

// New moons from lunar-javascript's astronomical series (days from J2000 in UTC+8).
function newMoonsBetween(t0, t1) {
  const out = [];
  const jd0 = t0 / DAY + 2440587.5, jd1 = t1 / DAY + 2440587.5;
  for (let k = Math.floor((jd0 - 2451551) / 29.5306) - 1; ; k++) {
    const jd = ShouXingUtil.shuoHigh(k * Math.PI * 2) + 2451545;
    if (jd > jd1) break;
    if (jd >= jd0) out.push(jd);
  }
  return out;
}

const names = ["冬至", "小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
               "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"];
function principalTermsBetween(t0, t1) {
  const out = [];
  const y0 = new Date(t0).getUTCFullYear(), y1 = new Date(t1).getUTCFullYear();
  for (let y = y0; y <= y1 + 1; y++) {
    const jds = LunarYear.fromYear(y).getJieQiJulianDays();  // 大雪 of y-1, 冬至, 小寒 ..
    for (let i = 1; i < jds.length; i++) {
      const t = (jds[i] - 2440587.5) * DAY;
      const name = names[(i - 1) % 24];
      if (t >= t0 && t <= t1 && (i - 1) % 2 === 0) out.push(`${name} ${clock(jds[i])}`);
    }
  }
  return [...new Set(out)];
}

const engine = daysOf("lunar-months.txt");
for (const [name, file] of [["python3-lunardate", "lunardate-months.txt"], ["ICU", "icu-months.txt"]]) {
  const source = daysOf(file);
  const runs = [];
  for (const [t, date] of source) {
    if (!engine.has(t) || engine.get(t) === date) continue;
    const last = runs.at(-1);
    if (last && t - last.to === DAY) last.to = t;
    else runs.push({ from: t, to: t });
  }
  const total = runs.reduce((n, r) => n + (r.to - r.from) / DAY + 1, 0);
  console.log(`${name}: ${total} days in ${runs.length} runs`);
  for (const r of runs) {
    console.log(`  ${iso(r.from)}..${iso(r.to)} (${(r.to - r.from) / DAY + 1} days): engine ${engine.get(r.from)}, ` +
                `${name} ${source.get(r.from)}`);
    const t0 = r.from - 2 * DAY, t1 = r.to + 3 * DAY;
    console.log(`    new moons: ${newMoonsBetween(t0, t1).map(clock).join(", ")}`);
    console.log(`    principal terms: ${principalTermsBetween(t0, t1).join(", ") || "-"}`);
  }
}
