/*
 * Turns occurrences into the lines of a day, and dates into day numbers and back. agendaMonth asks
 * the book once for the whole month and puts each occurrence on the days it covers; occurrenceLine
 * words it for each of them from timeText, the title, the markers hasProperty finds among the kept
 * lines, and skipNote.
 */
#include "ui/model/AgendaText.h"

#include "engine/calendar_days.h"
#include "engine/clsDate.h"
#include "ui/model/AgendaBook.h"
#include "ui/model/GoToDate.h"

#include <algorithm>

namespace {

QString monthName(int month, bool leap) {
    return QString::fromStdString(LunarMonthName(month, leap));
}

// Names are indexed from 0 and days from 1; a day outside the list gives an empty string.
QString dayName(int day) {
    const QStringList names = GoToDate::lunarDayNames(30);
    return day >= 1 && day <= names.size() ? names[day - 1] : QString();
}

// Takes minutes since midnight and pads both parts to two digits: 545 gives 545 / 60 = 9 and 545 %
// 60 = 5, so "09:05".
QString clockText(int32_t minute) {
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// A kept line of the named property says `value` (names are case-blind, values too).
bool hasProperty(const agenda::Details& details, std::string_view name,
                 std::string_view value = {}) {
    for (const std::string& line : details.keptLines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The name ends at the first ';' or ':', so parameters are not part of it: "NAME;P=1:TRUE"
        // gives "NAME". Without a ';' find returns npos, the largest size_t, and min takes the
        // colon.
        const size_t end = std::min(colon, line.find(';'));
        const QString lineName = QString::fromUtf8(line.data(), qsizetype(end));
        if (lineName.compare(QString::fromUtf8(name.data(), qsizetype(name.size())),
                             Qt::CaseInsensitive) != 0)
            continue;
        // An empty `value` asks only whether the property is there, whatever it says.
        if (value.empty())
            return true;
        const QString lineValue = QString::fromStdString(line.substr(colon + 1)).trimmed();
        if (lineValue.compare(QString::fromUtf8(value.data(), qsizetype(value.size())),
                              Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A timed event from day 100 at 22:00 to day 102 at 10:30 reads "22:00" on day 100, "全天（续）" on day
// 101 and "至 10:30" on day 102. The end time stands beside the start only when both are on one day
// and the end is later.
QString timeText(const agenda::Occurrence& o, int64_t day) {
    if (o.details->allDay)
        return QStringLiteral("全天");
    if (o.start.day < day)
        return o.end.day > day ? QStringLiteral("全天（续）")
                               : QStringLiteral("至 ") + clockText(o.end.minute);
    if (o.end.day == o.start.day && o.end > o.start)
        return clockText(o.start.minute) + u'–' + clockText(o.end.minute);
    return clockText(o.start.minute);
}

} // namespace

int64_t dayNumberOf(QDate date) {
    return calendar_days::dayNumber(date.year(), date.month(), date.day());
}

QDate dateOfDayNumber(int64_t day) {
    const calendar_days::Ymd ymd = calendar_days::fromDayNumber(day);
    return QDate(ymd.year, ymd.month, ymd.day);
}

// The two dates are not compared here: the caller passes `wanted` only when the occurrence carries
// one, and a note then follows whenever the day has a lunar date.
QString skipNote(const lunar_calendar::LunarDate& wanted, int64_t day) {
    const std::optional<lunar_calendar::LunarDate> fell = lunar_calendar::lunarDateOf(day);
    if (!fell)
        return {};
    const QString taken = monthName(fell->month, fell->leap) + dayName(fell->day);
    // The month is settled first: a missing leap month is what the note names then.
    if (wanted.leap && lunar_calendar::leapMonth(wanted.year) != wanted.month)
        return QStringLiteral("今年无%1，按%2").arg(monthName(wanted.month, true), taken);
    return QStringLiteral("今年%1无%2，按%3")
        .arg(monthName(wanted.month, wanted.leap), dayName(wanted.day), taken);
}

bool isConflictCopy(const agenda::Details& details) {
    return hasProperty(details, "X-CHENGXING-CONFLICT-OF");
}

QString occurrenceLine(const agenda::Occurrence& occurrence, int64_t day) {
    const agenda::Details& details = *occurrence.details;
    QString line = timeText(occurrence, day) + u' ' + QString::fromStdString(details.title);
    if (isConflictCopy(details))
        line += QStringLiteral("（冲突副本）");
    if (hasProperty(details, "X-CHENGXING-LUNAR-EDITED", "TRUE"))
        line += QStringLiteral("（农历规则已在别处改为固定日期）");
    // The note is worked out from the start day, not from `day`, so an occurrence of several days
    // carries the same note on each of them.
    if (occurrence.wanted)
        if (const QString note = skipNote(*occurrence.wanted, occurrence.start.day);
            !note.isEmpty())
            line += u'（' + note + u'）';
    return line;
}

std::vector<std::vector<AgendaLine>> agendaMonth(const AgendaBook& book, int year, int month) {
    const int length = calendar_days::daysInMonth(year, month);
    // An empty book still gives one empty list for each day, so a caller can index by day without
    // asking first.
    std::vector<std::vector<AgendaLine>> days(size_t(std::max(0, length)));
    if (book.events().empty() || length == 0)
        return days;
    const int64_t first = calendar_days::dayNumber(year, month, 1);
    const int64_t last = first + length - 1;
    for (const agenda::Occurrence& o : book.occurrences(first, last)) {
        // Both ends are cut to the month, which keeps the index in range: with first = 1000 and
        // last = 1030, an occurrence on days 998 to 1002 fills indexes 0 to 2.
        const int64_t to = std::min(last, agenda::lastDayOf(o.details->allDay, o.start, o.end));
        for (int64_t day = std::max(first, o.start.day); day <= to; ++day)
            days[size_t(day - first)].push_back({occurrenceLine(o, day), o.event->uid});
    }
    return days;
}
