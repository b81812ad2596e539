// Derives from the independent npm package lunar-javascript the lunar months of the years
// 1900..2100, so the engine's lunar-year table and its tests can be checked without the
// package installed. Run from this folder:
//   node derive.mjs
// It writes:
//   ../data/lunar-months.txt  the Gregorian first day of every lunar month
//                             ("YYYY-MM-DD lunarYear month leap"), 1900-01-31 .. 2101-01-28
//   ../../engine/tables.h     the rows of LunarYearInfo, one record per lunar year and the
//                             zero record after the last. A year already in the table whose
//                             record comes out different stops the script, naming it: such a
//                             row is a question for a person, not something to overwrite.
import { readFileSync, writeFileSync } from "node:fs";
import lunar from "lunar-javascript";
const { LunarYear, Solar } = lunar;

const FIRST = 1900, LAST = 2100;
const pad = (n, w = 2) => String(n).padStart(w, "0");

// The record of lunar year y: bits 0-3 leap month, bit (16 - m) when regular month m has
// 30 days, bit 16 when the leap month has 30, bit 20 always set.
function yearInfo(y) {
  const months = LunarYear.fromYear(y).getMonths().filter((m) => m.getYear() === y);
  let info = 0x100000;
  for (const m of months) {
    const month = m.getMonth(), thirty = m.getDayCount() === 30;
    if (month < 0) {
      info |= -month;
      if (thirty) info |= 0x10000;
    } else if (thirty) {
      info |= 1 << (16 - month);
    }
  }
  return info;
}

const hex = (v) => (v === 0 ? "0" : "0x" + v.toString(16).toUpperCase());

// The rows as the table holds them now, year by year.
const tablesPath = "../../engine/tables.h";
const tables = readFileSync(tablesPath, "utf8");
const body = /(LunarYearInfo = \{\n)([\s\S]*?)(\n\};)/.exec(tables);
if (!body) throw new Error("no LunarYearInfo table in " + tablesPath);
const current = body[2].split("\n").flatMap((line) => (line.split("//")[0].match(/0x[0-9A-F]+|\b0\b/g) ?? []));

const infos = [];
const differences = [];
for (let y = FIRST; y <= LAST; y++) {
  const info = yearInfo(y);
  infos.push(info);
  const old = current[y - FIRST];
  if (old !== undefined && old !== "0" && Number(old) !== info)
    differences.push(`${y}: table ${old}, lunar-javascript ${hex(info)}`);
}
if (differences.length > 0) {
  console.error("lunar-javascript disagrees with rows already in the table:\n" + differences.join("\n"));
  process.exit(1);
}
infos.push(0);

const rows = [];
for (let i = 0; i < infos.length; i += 10) {
  const line = "    " + infos.slice(i, i + 10).map((v) => hex(v) + ",").join(" ");
  rows.push(line.padEnd(103) + `  // ${FIRST + i}`);
}
writeFileSync(tablesPath, tables.replace(body[0], body[1] + rows.join("\n") + body[3]));

// The first day of every lunar month, from the first day of lunar 1900 to the last of 2100.
const out = [];
const end = Date.UTC(LAST + 1, 0, 28);
for (let t = Date.UTC(FIRST, 0, 31); t <= end; t += 86400000) {
  const d = new Date(t);
  const y = d.getUTCFullYear(), m = d.getUTCMonth() + 1, day = d.getUTCDate();
  const l = Solar.fromYmd(y, m, day).getLunar();
  if (l.getDay() !== 1) continue;
  const month = l.getMonth();
  out.push(`${y}-${pad(m)}-${pad(day)} ${l.getYear()} ${Math.abs(month)} ${month < 0 ? 1 : 0}`);
}
const last = Solar.fromYmd(LAST + 1, 1, 28).getLunar(), after = Solar.fromYmd(LAST + 1, 1, 29).getLunar();
if (last.getYear() !== LAST || after.getYear() !== LAST + 1 || after.getMonth() !== 1 || after.getDay() !== 1)
  throw new Error(`lunar ${LAST} does not end on ${LAST + 1}-01-28`);
writeFileSync("../data/lunar-months.txt", out.join("\n") + "\n");
console.error(`${infos.length - 1} lunar years, ${out.length} months`);
