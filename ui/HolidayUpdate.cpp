/*
 * Turns the bytes of a year file into lines of the user's holiday file, working on text and values
 * alone, without disk or network. parseYear refuses the whole file at the first fault it finds, so
 * a Year it returns with an empty error holds sorted days without repeats. Such a Year goes to
 * mergedUserFile, which drops that year's old lines and appends the new ones at the end.
 * mergedUserFile does not look at the error, so the caller has to check it first.
 */
#include "ui/HolidayUpdate.h"

#include "holidays/Schedule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace holidayupdate {

// Names must match an entry exactly, without trimming. An unlisted one gives an empty string,
// which makes dayOf refuse the entry and parseYear the whole file, so a new official name needs a
// line here.
QString holidayName(const QString& holidayCnName) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"元旦", "元旦节"},
        {"元旦节", "元旦节"},
        {"春节", "春节"},
        {"清明", "清明节"},
        {"清明节", "清明节"},
        {"劳动节", "劳动节"},
        {"五一劳动节", "劳动节"},
        {"端午节", "端午节"},
        {"中秋节", "中秋节"},
        {"国庆节", "国庆节"},
        {"中秋节、国庆节", "国庆中秋"},
        {"国庆节、中秋节", "国庆中秋"},
        {"国庆中秋", "国庆中秋"},
        {"抗战胜利日", "抗战胜利日"},
        {"抗战胜利纪念日", "抗战胜利日"},
        {"中国人民抗日战争暨世界反法西斯战争胜利70周年纪念日", "抗战胜利日"},
    };
    for (const auto& [theirs, ours] : kNames)
        if (holidayCnName == QString::fromUtf8(theirs))
            return QString::fromUtf8(ours);
    return {};
}

namespace {

Year refused(QString why) {
    Year year;
    year.error = std::move(why);
    return year;
}

// One entry of "days", or why it cannot be taken.
std::pair<Day, QString> dayOf(const QJsonValue& value, int year, qsizetype index) {
    const QString where = QStringLiteral("第 %1 天").arg(index + 1);
    const QJsonObject entry = value.toObject();
    if (!value.isObject() || !entry.value(QLatin1String("date")).isString() ||
        !entry.value(QLatin1String("name")).isString() ||
        !entry.value(QLatin1String("isOffDay")).isBool())
        return {{}, where + QStringLiteral("缺少 name、date 或 isOffDay")};
    const QString text = entry.value(QLatin1String("date")).toString();
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    const QString name = entry.value(QLatin1String("name")).toString();
    const QString holiday = holidayName(name);
    if (!date.isValid() ||
        !QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$")).match(text).hasMatch())
        return {{}, where + QStringLiteral("的日期“%1”不是有效日期").arg(text)};
    if (holiday.isEmpty())
        return {{}, where + QStringLiteral("的节日名称“%1”不认识").arg(name)};
    // New Year's leave can begin before the year does: 2026-12-31 as 元旦 passes in the 2027 file,
    // while the same date as 春节 is refused.
    const bool lastDecember =
        date.year() == year - 1 && date.month() == 12 && holiday == QStringLiteral("元旦节");
    if (date.year() != year && !lastDecember)
        return {{}, where + QStringLiteral("的日期 %1 不在 %2 年").arg(text).arg(year)};
    return {{date, entry.value(QLatin1String("isOffDay")).toBool(), holiday}, {}};
}

} // namespace

Year parseYear(const QByteArray& json, int expected) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(
            QStringLiteral("不是完整的 JSON 文件（第 %1 个字节处有误）").arg(error.offset));
    const QJsonObject root = document.object();
    const QJsonValue yearValue = root.value(QLatin1String("year"));
    if (!document.isObject() || !yearValue.isDouble() ||
        !root.value(QLatin1String("days")).isArray())
        return refused(QStringLiteral("不是节假日安排文件（缺少 year 或 days）"));
    const int year = yearValue.toInt();
    // toInt gives 0 for a number that is not whole, so 2027.5 is refused here; the message takes
    // the double to show what the file said.
    if (year < 1901 || year > 2100 || yearValue.toDouble() != year)
        return refused(QStringLiteral("年份 %1 不在 1901—2100 年之间").arg(yearValue.toDouble()));
    if (expected != 0 && year != expected)
        return refused(QStringLiteral("文件是 %1 年的，而不是 %2 年的").arg(year).arg(expected));
    const QJsonArray days = root.value(QLatin1String("days")).toArray();
    if (days.isEmpty())
        return refused(QStringLiteral("%1 年的文件中没有任何一天").arg(year));
    Year result;
    result.year = year;
    QSet<QDate> seen;
    for (qsizetype i = 0; i < days.size(); ++i) {
        auto [day, why] = dayOf(days[i], year, i);
        if (!why.isEmpty())
            return refused(why);
        // Two entries for one date could disagree on isOffDay, so a repeat is refused rather than
        // resolved.
        if (seen.contains(day.date))
            return refused(
                QStringLiteral("日期 %1 出现了两次").arg(day.date.toString(Qt::ISODate)));
        seen.insert(day.date);
        result.days.push_back(std::move(day));
    }
    std::sort(result.days.begin(), result.days.end(),
              [](const Day& a, const Day& b) { return a.date < b.date; });
    return result;
}

QString mergedUserFile(const QString& existing, const Year& year, const QString& source,
                       QDate today) {
    static const QRegularExpression dayLine(QStringLiteral(
        "^[ \\t\\x{3000}]*(\\d{4})-(\\d\\d)-(\\d\\d)[ \\t\\x{3000}]+\\S+[ \\t\\x{3000}]+(\\S+)"));
    // This must keep matching the heading written further down, or old headings would pile up with
    // each update.
    static const QRegularExpression ourComment(QStringLiteral("^# (\\d{4}) 年放假安排：来自 "));
    QStringList kept;
    // The pair \r\n is replaced before the lone \r; the other way round each such line end would
    // become two.
    const QStringList lines = QString(existing)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .replace(u'\r', u'\n')
                                  .split(u'\n');
    for (const QString& line : lines) {
        if (const auto m = ourComment.match(line);
            m.hasMatch() && m.captured(1).toInt() == year.year)
            continue;
        if (const auto m = dayLine.match(line); m.hasMatch()) {
            // The holiday name is passed too, because the date's own year does not settle which
            // arrangement a line belongs to: parseYear lets a 元旦节 day of December 2026 into the
            // 2027 file.
            const int belongs = holidays::Schedule::scheduleYear(
                m.captured(1).toInt(), m.captured(2).toInt(), m.captured(4).toStdString());
            if (belongs == year.year)
                continue;
        }
        kept << line;
    }
    // A file ending in a newline splits into a last empty string. Trailing empty lines go, then a
    // single one separates the new block; with nothing kept, the heading is the first line.
    while (!kept.isEmpty() && kept.back().isEmpty())
        kept.removeLast();
    if (!kept.isEmpty())
        kept << QString();
    // Source and date go into one arg call, which fills both places at once, so a percent sequence
    // such as %20 in the source is not taken for a placeholder.
    kept << QStringLiteral("# %1 年放假安排：来自 %2，%3 更新")
                .arg(year.year)
                .arg(source, today.toString(Qt::ISODate));
    for (const Day& day : year.days)
        kept << QStringLiteral("%1 %2 %3")
                    .arg(day.date.toString(Qt::ISODate),
                         day.off ? QStringLiteral("休") : QStringLiteral("班"), day.holiday);
    return kept.join(u'\n') + u'\n';
}

// An address without "{year}" comes back with its text unchanged. StrictMode makes a malformed
// address an invalid QUrl instead of repairing it.
QUrl yearUrl(const QString& address, int year) {
    return QUrl(QString(address).replace(QStringLiteral("{year}"), QString::number(year)),
                QUrl::StrictMode);
}

} // namespace holidayupdate
