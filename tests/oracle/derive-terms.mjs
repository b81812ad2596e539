// Astronomical solar-term days (UTC+8) from lunar-javascript, 1901..2049, to bound the
// engine's mean-year model. Run: node derive-terms.mjs > ../data/solar-terms.txt
//   solar-terms.txt : "YYYY k YYYY-MM-DD" with k = 0 for 小寒 .. 23 for 冬至
import lunar from "lunar-javascript";
const { LunarYear, Solar } = lunar;

const names = ["小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
               "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"];
const out = [];
for (let y = 1901; y <= 2049; y++) {
  const table = Solar.fromYmd(y, 6, 1).getLunar().getJieQiTable();
  names.forEach((name, k) => {
    // A lunar year's table runs from the previous 冬至 to the next year's 小寒 and 大寒;
    // the 冬至 closing the Gregorian year is keyed in Latin letters.
    const s = k === 23 ? table["DONG_ZHI"] : table[name];
    const iso = `${s.getYear()}-${String(s.getMonth()).padStart(2, "0")}-${String(s.getDay()).padStart(2, "0")}`;
    out.push(`${y} ${k} ${iso}`);
  });
}
process.stdout.write(out.join("\n") + "\n");
