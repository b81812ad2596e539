// Checks the notices typed in ../data/holiday-notices.txt against the independent npm
// package chinese-days (the State Council's 休/班 of 2004..2026). Run from this folder:
//   npm ci && node check-notices.mjs
// It prints every day on which the two differ and exits 1 if any does, except the
// Saturdays and Sundays inside a break that chinese-days leaves out of some years' days off
// (they are days off either way).
import { readFileSync } from "node:fs";

const cd = JSON.parse(readFileSync("node_modules/chinese-days/dist/chinese-days.json", "utf8"));
const version = JSON.parse(readFileSync("node_modules/chinese-days/package.json", "utf8")).version;
const DAY = 86400000;
const expand = (word) => {
  const [from, to = from] = word.split("..");
  const days = [];
  for (let t = Date.parse(from + "T00:00Z"); t <= Date.parse(to + "T00:00Z"); t += DAY)
    days.push(new Date(t).toISOString().slice(0, 10));
  return days;
};

const typed = new Map();
for (const line of readFileSync("../data/holiday-notices.txt", "utf8").split("\n")) {
  if (!line || line.startsWith("#") || line.startsWith("notice")) continue;
  let mark = null;
  for (const word of line.split(" ").slice(2)) {
    if (word === "休" || word === "班") mark = word;
    else for (const day of expand(word)) typed.set(day, mark);
  }
}
const theirs = new Map([...Object.keys(cd.holidays).map((d) => [d, "休"]),
                        ...Object.keys(cd.workdays).map((d) => [d, "班"])]);

const first = [...typed.keys()].sort()[0];
const weekend = (day) => [0, 6].includes(new Date(day + "T00:00Z").getUTCDay());
let differ = 0, leftOut = 0;
for (const day of [...new Set([...typed.keys(), ...theirs.keys()])].sort()) {
  if (day < first || day > "2026-12-31") continue;
  const a = typed.get(day), b = theirs.get(day);
  if (a === b) continue;
  if (a === "休" && b === undefined && weekend(day)) { leftOut++; continue; }
  differ++;
  console.log(`${day}: typed ${a ?? "-"}, chinese-days ${version} ${b ?? "-"}`);
}
console.log(`${typed.size} typed days from ${first}; ${differ} differ; ${leftOut} weekend days off that chinese-days leaves out`);
process.exit(differ ? 1 : 0);
