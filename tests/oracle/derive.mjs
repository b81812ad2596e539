// Derives the engine's committed test vectors from the independent npm package
// lunar-javascript, so the tests run without it. Run: node derive.mjs > ../data/...
//   lunar-months.txt : the Gregorian first day of every lunar month 1900..2049
//                      ("YYYY-MM-DD lunarYear month leap")
import lunar from "lunar-javascript";
const { Solar } = lunar;

const out = [];
const start = Date.UTC(1900, 0, 31);
const end = Date.UTC(2050, 0, 22);
for (let t = start; t <= end; t += 86400000) {
  const d = new Date(t);
  const y = d.getUTCFullYear(), m = d.getUTCMonth() + 1, day = d.getUTCDate();
  const l = Solar.fromYmd(y, m, day).getLunar();
  if (l.getDay() !== 1) continue;
  const month = l.getMonth();
  const iso = `${y}-${String(m).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
  out.push(`${iso} ${l.getYear()} ${Math.abs(month)} ${month < 0 ? 1 : 0}`);
}
process.stdout.write(out.join("\n") + "\n");
