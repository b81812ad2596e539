// Derives the occurrences of lunar recurrence rules from the independent npm package
// lunar-javascript, for the agenda's tests (which run without it). The month lengths and
// leap months are the package's; the RFC 7529 SKIP choices are applied here on their own:
// a missing leap month is the regular month (BACKWARD) or the month after it (FORWARD),
// then a missing 30th is the 29th (BACKWARD) or the next month's first day (FORWARD).
// Run: node derive-agenda.mjs > ../data/lunar-rules.txt
//   one line per rule: "<RRULE value> <every occurrence 1950-01-01..2049-12-31, ISO>"
import lunar from "lunar-javascript";
const { Lunar, LunarYear, LunarMonth } = lunar;

const FIRST = "1950-01-01", LAST = "2049-12-31";

const iso = (s) => s.toYmd();
const dayOf = (year, month, day) => Lunar.fromYmd(year, month, day).getSolar(); // month < 0: leap

// The months of a lunar year in order, as [month, leap, days].
function monthsOf(year) {
  const out = [];
  for (const m of LunarYear.fromYear(year).getMonths()) {
    if (m.getYear() !== year) continue;
    out.push([Math.abs(m.getMonth()), m.isLeap(), m.getDayCount()]);
  }
  return out;
}

// The first day of the month after the given one, as [year, month, leap].
function after(year, month, leap) {
  const months = monthsOf(year);
  const i = months.findIndex(([m, l]) => m === month && l === leap);
  if (i + 1 < months.length) return [year, months[i + 1][0], months[i + 1][1]];
  return [year + 1, 1, false];
}

function lengthOf(year, month, leap) {
  const found = monthsOf(year).find(([m, l]) => m === month && l === leap);
  return found ? found[2] : 0;
}

function solarOf(year, month, leap, day) {
  return iso(dayOf(year, leap ? -month : month, day));
}

// The occurrence of (month, leap, day) in lunar year `year` under skip, or null.
function yearly(year, month, leap, day, skip) {
  if (leap && lengthOf(year, month, true) === 0) {
    if (skip === "OMIT") return null;
    leap = false;
    if (skip === "FORWARD") [year, month, leap] = after(year, month, false);
  }
  const length = lengthOf(year, month, leap);
  if (day === -1) day = length;
  if (day > length) {
    if (skip === "OMIT") return null;
    if (skip === "BACKWARD") day = length;
    else { [year, month, leap] = after(year, month, leap); day = 1; }
  }
  return solarOf(year, month, leap, day);
}

function monthly(year, month, leap, days, skip) {
  const length = lengthOf(year, month, leap);
  const out = [];
  for (let day of days) {
    if (day === -1) day = length;
    if (day <= length) out.push(solarOf(year, month, leap, day));
    else if (skip === "BACKWARD") out.push(solarOf(year, month, leap, length));
    else if (skip === "FORWARD") { const [y, m, l] = after(year, month, leap); out.push(solarOf(y, m, l, 1)); }
  }
  return out;
}

const inRange = (d) => d !== null && d >= FIRST && d <= LAST;
const unique = (list) => [...new Set(list)].sort();

const lines = [];
for (const skip of ["OMIT", "BACKWARD", "FORWARD"]) {
  // a leap month (29 or 30 days), a 30th of a regular month, of a leap month, of 腊月,
  // a leap 腊月 (never in the range: always moved or omitted), a plain day
  for (const [month, leap, day] of [[4, true, 1], [4, false, 30], [4, true, 30], [12, false, 30],
                                    [6, true, 15], [11, true, 30], [12, true, 1], [8, false, 15],
                                    [1, false, 1]]) {
    const found = [];
    for (let y = 1949; y <= 2049; ++y) found.push(yearly(y, month, leap, day, skip));
    const rule = `RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=${month}${leap ? "L" : ""};BYMONTHDAY=${day};SKIP=${skip}`;
    lines.push(`${rule} ${unique(found.filter(inRange)).join(" ")}`);
  }
  for (const days of [[30], [1, 15, 30], [29, 30]]) {
    const found = [];
    for (let y = 1949; y <= 2049; ++y)
      for (const [m, l] of monthsOf(y)) found.push(...monthly(y, m, l, days, skip));
    const rule = `RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=${days.join(",")};SKIP=${skip}`;
    lines.push(`${rule} ${unique(found.filter(inRange)).join(" ")}`);
  }
}
{
  const found = [];
  for (let y = 1949; y <= 2049; ++y) for (const [m, l] of monthsOf(y)) found.push(...monthly(y, m, l, [-1], "OMIT"));
  lines.push(`RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=-1 ${unique(found.filter(inRange)).join(" ")}`);
}
{
  // every other year from 1950
  const found = [];
  for (let y = 1950; y <= 2049; y += 2) found.push(yearly(y, 8, false, 15, "OMIT"));
  lines.push(`RSCALE=CHINESE;FREQ=YEARLY;INTERVAL=2;BYMONTH=8;BYMONTHDAY=15 ${unique(found.filter(inRange)).join(" ")}`);
}
process.stdout.write(lines.join("\n") + "\n");
