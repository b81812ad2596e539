// Writes ../data/icu-months.txt from ICU's Chinese calendar as Node's Intl has it, a
// second source for the engine's lunar months: the Gregorian first day of every lunar
// month 1900-01-31 .. 2101-01-28, as "YYYY-MM-DD lunarYear month leap" like
// lunar-months.txt, and a last line "2101-01-29 end". Needs no package. Run from this folder: node derive-icu.mjs
import { writeFileSync } from "node:fs";

const format = new Intl.DateTimeFormat("zh-u-ca-chinese", {
  year: "numeric", month: "long", day: "numeric", timeZone: "UTC",
});
const names = ["正月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "腊月"];
const pad = (n) => String(n).padStart(2, "0");

const lines = [];
for (let t = Date.UTC(1900, 0, 31); t <= Date.UTC(2101, 0, 28); t += 86400000) {
  const parts = Object.fromEntries(format.formatToParts(new Date(t)).map((p) => [p.type, p.value]));
  if (Number(parts.day) !== 1) continue;
  const leap = parts.month.startsWith("闰");
  const month = names.indexOf(leap ? parts.month.slice(1) : parts.month) + 1;
  if (month === 0) throw new Error(`month name ${parts.month}`);
  const d = new Date(t);
  lines.push(`${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ` +
             `${parts.relatedYear} ${month} ${leap ? 1 : 0}`);
}
lines.push("2101-01-29 end");
writeFileSync("../data/icu-months.txt", lines.join("\n") + "\n");
console.error(`${lines.length} months, ICU ${process.versions.icu}`);
