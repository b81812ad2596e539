// Derives the holiday vectors and the first version of the built-in schedule from the
// independent npm package lunar-javascript (HolidayUtil holds the State Council's
// notices 2001..2026), so the tests run without it.
//   node derive-holidays.mjs vectors  > ../data/holidays-vectors.txt
//       "YYYY-MM-DD work name target": work 1 = 班, 0 = 休; target = the holiday's day
//   node derive-holidays.mjs schedule > ../../resources/holidays/holidays.txt
import lunar from "lunar-javascript";
const { HolidayUtil } = lunar;

const mode = process.argv[2];
const days = [];
for (let y = 2001; y <= 2026; y++)
  for (const h of HolidayUtil.getHolidays(y))
    days.push({ day: h.getDay(), work: h.isWork(), name: h.getName(), target: h.getTarget() });

if (mode === "vectors") {
  process.stdout.write(days.map(d => `${d.day} ${d.work ? 1 : 0} ${d.name} ${d.target}`).join("\n") + "\n");
} else if (mode === "schedule") {
  // Where the package departs from the notices: 2012's 05-02 and 10-08 are ordinary
  // working days (that notice's exchanged days are 04-28 and 09-29), and 2013's notice
  // has 04-07 and 10-12 worked, which the package lacks.
  const notWorked = new Set(["2012-05-02", "2012-10-08"]);
  for (let i = days.length - 1; i >= 0; i--)
    if (notWorked.has(days[i].day)) days.splice(i, 1);
  days.push({ day: "2013-04-07", work: true, name: "清明节", target: "2013-04-04" },
            { day: "2013-10-12", work: true, name: "国庆节", target: "2013-10-01" });
  // Grouped by the year of the notice: late-December days of 元旦 go with the next year.
  const byYear = new Map();
  for (const d of days) {
    const year = Number(d.target.slice(0, 4));
    if (!byYear.has(year)) byYear.set(year, []);
    byYear.get(year).push(d);
  }
  // The package starts with the notice for 2002; the one for 2001 is written out here.
  const notice2001 = [
    ["2001-01-01", "休", "元旦节"],
    ["2001-01-20", "班", "春节"], ["2001-01-21", "班", "春节"],
    ...[24, 25, 26, 27, 28, 29, 30].map(d => [`2001-01-${d}`, "休", "春节"]),
    ["2001-04-28", "班", "劳动节"], ["2001-04-29", "班", "劳动节"],
    ...[1, 2, 3, 4, 5, 6, 7].map(d => [`2001-05-0${d}`, "休", "劳动节"]),
    ["2001-09-29", "班", "国庆节"], ["2001-09-30", "班", "国庆节"],
    ...[1, 2, 3, 4, 5, 6, 7].map(d => [`2001-10-0${d}`, "休", "国庆节"]),
  ];
  const out = [
    "# 国务院办公厅关于部分节假日安排的通知，2001—2026 年。",
    "# The days off (休) and the weekend days that are working days (班) of the State",
    "# Council's yearly holiday notices, one day a line: date, 休 or 班, the holiday.",
    "# This file was generated from the npm package lunar-javascript 1.7.7 (HolidayUtil),",
    "# which holds the notices from 2002 on, by tests/oracle/derive-holidays.mjs; the",
    "# year 2001 was written from its notice by hand, and four days where the package",
    "# departs from the notices are mended (2012-05-02 and 2012-10-08 are not worked;",
    "# 2013-04-07 and 2013-10-12 are). The tests check every day 2008-2026 against the",
    "# notices typed period by period (tests/data/holiday-notices.txt), and 2001 whole.",
    "# Late-December days of 元旦 belong to the next year's notice and stand under it.",
    "# A user's holidays.txt uses the same format; each year in it replaces that year here.",
  ];
  out.push("", "# 2001");
  for (const [day, mark, name] of notice2001) out.push(`${day} ${mark} ${name}`);
  for (const [year, list] of [...byYear].sort((a, b) => a[0] - b[0])) {
    out.push("", `# ${year}`);
    list.sort((a, b) => a.day.localeCompare(b.day));
    for (const d of list) out.push(`${d.day} ${d.work ? "班" : "休"} ${d.name}`);
  }
  process.stdout.write(out.join("\n") + "\n");
} else {
  console.error("usage: node derive-holidays.mjs vectors|schedule");
  process.exit(2);
}
