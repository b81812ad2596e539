#include "ui/model/AgendaText.h"

#include "engine/calendar_days.h"
#include "engine/clsDate.h"
#include "ui/model/AgendaBook.h"
#include "ui/model/GoToDate.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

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

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII letters without case, whatever the C library's locale says of them.
bool equalNoCase(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return upper(x) == upper(y); });
}

// Whitespace as QString::trimmed sees it, of the ASCII characters.
std::string_view trimmedAscii(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// The line names the property and says `value` (names are case-blind, values too); the
// comparison as Qt's for text beyond ASCII.
bool lineSays(const std::string& line, std::string_view name, std::string_view value) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    const size_t end = std::min(colon, line.find(';'));
    const std::string_view text(line);
    if (isAscii(text) && isAscii(name) && isAscii(value)) {
        if (!equalNoCase(text.substr(0, end), name))
            return false;
        return value.empty() || equalNoCase(trimmedAscii(text.substr(colon + 1)), value);
    }
    const QString lineName = QString::fromUtf8(line.data(), qsizetype(end));
    if (lineName.compare(QString::fromUtf8(name.data(), qsizetype(name.size())),
                         Qt::CaseInsensitive) != 0)
        return false;
    if (value.empty())
        return true;
    const QString lineValue = QString::fromStdString(line.substr(colon + 1)).trimmed();
    return lineValue.compare(QString::fromUtf8(value.data(), qsizetype(value.size())),
                             Qt::CaseInsensitive) == 0;
}

// A kept line of the named property says `value` (any value when empty).
bool hasProperty(const agenda::Details& details, std::string_view name,
                 std::string_view value = {}) {
    return std::any_of(details.keptLines.begin(), details.keptLines.end(),
                       [&](const std::string& line) { return lineSays(line, name, value); });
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

// A Gregorian rule that gives one day a year, the start's: no parts that pick other days.
bool yearlyOnTheStartsDay(const agenda::Recurrence& rule, const calendar_days::Ymd& start) {
    if (rule.frequency != agenda::Frequency::Yearly || rule.interval != 1)
        return false;
    std::string_view text(rule.text);
    while (!text.empty()) {
        const size_t end = std::min(text.find(';'), text.size());
        const std::string_view part = trimmedAscii(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t equals = std::min(part.find('='), part.size());
        const std::string_view name = part.substr(0, equals);
        const std::string_view value = part.substr(std::min(equals + 1, part.size()));
        if (equalNoCase(name, "BYMONTH") && value == std::to_string(start.month))
            continue;
        if (equalNoCase(name, "BYMONTHDAY") && value == std::to_string(start.day))
            continue;
        if (name.size() >= 2 && equalNoCase(name.substr(0, 2), "BY"))
            return false;
    }
    return true;
}

// The lunar year whose date the occurrence stands for: SKIP=FORWARD may move a date at
// the end of a year into the next year's first month (and no rule moves one back a year).
std::optional<int32_t> lunarYearOf(const agenda::Occurrence& o, const agenda::LunarMonth& month) {
    const std::optional<lunar_calendar::LunarDate> fell =
        lunar_calendar::lunarDateOf(o.recurrenceId.day);
    if (!fell)
        return std::nullopt;
    return fell->month < month.month ? fell->year - 1 : fell->year;
}

// Which one a yearly all-day occurrence is, counted as birthdays are: the first year's
// date is 第 0 个 (not said), the date a year on 第 1 个. Lunar rules count lunar years.
QString anniversaryText(const agenda::Occurrence& o) {
    if (!o.event)
        return {};
    const agenda::Event& event = *o.event;
    const agenda::Recurrence& rule = event.recurrence;
    if (!event.details.allDay)
        return {};
    if (rule.kind == agenda::Recurrence::Kind::Gregorian) {
        const calendar_days::Ymd start = calendar_days::fromDayNumber(event.details.start.day);
        if (!yearlyOnTheStartsDay(rule, start))
            return {};
        const int32_t count = calendar_days::fromDayNumber(o.recurrenceId.day).year - start.year;
        return count >= 1 ? QStringLiteral("（第 %1 个）").arg(count) : QString();
    }
    if (rule.kind != agenda::Recurrence::Kind::LunarYearly || rule.interval != 1 ||
        rule.months.size() != 1 || rule.days.size() != 1)
        return {};
    const std::optional<lunar_calendar::LunarDate> start =
        lunar_calendar::lunarDateOf(event.details.start.day);
    const std::optional<int32_t> year = lunarYearOf(o, rule.months.front());
    if (!start || !year || *year - start->year < 1)
        return {};
    return QStringLiteral("（农历，第 %1 个）").arg(*year - start->year);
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
    QString line = timeText(occurrence, day) + u' ' + QString::fromStdString(details.title) +
                   anniversaryText(occurrence);
    if (isConflictCopy(details))
        line += QStringLiteral("（冲突副本）");
    if (hasProperty(details, "X-CHENGXING-LUNAR-EDITED", "TRUE"))
        line += QStringLiteral("（农历规则已在别处改为固定日期）");
    if (occurrence.wanted)
        if (const QString note = skipNote(*occurrence.wanted, occurrence.start.day);
            !note.isEmpty())
            line += u'（' + note + u'）';
    return line;
}

AgendaMonth::AgendaMonth(const AgendaBook& book, int year, int month) {
    const int length = std::max(0, calendar_days::daysInMonth(year, month));
    dayStarts_.assign(size_t(length) + 1, 0);
    if (book.events().empty() || length == 0)
        return;
    first_ = calendar_days::dayNumber(year, month, 1);
    const int64_t last = first_ + length - 1;
    occurrences_ = book.occurrences(first_, last);
    // The days each occurrence covers within the month, offsets into the month's first day.
    const auto daysOf = [&](const agenda::Occurrence& o) {
        const int64_t to = std::min(last, agenda::lastDayOf(o.details->allDay, o.start, o.end));
        return std::pair(size_t(std::max(first_, o.start.day) - first_), size_t(to - first_));
    };
    // Counted first, then placed: one array for the month, in listing order within a day.
    for (const agenda::Occurrence& o : occurrences_)
        for (auto [day, to] = daysOf(o); day <= to; ++day)
            ++dayStarts_[day + 1];
    for (size_t day = 1; day < dayStarts_.size(); ++day)
        dayStarts_[day] += dayStarts_[day - 1];
    listings_.resize(dayStarts_.back());
    std::vector<uint32_t> next(dayStarts_.begin(), dayStarts_.end() - 1);
    for (size_t i = 0; i < occurrences_.size(); ++i)
        for (auto [day, to] = daysOf(occurrences_[i]); day <= to; ++day)
            listings_[next[day]++] = uint32_t(i);
}

std::pair<const uint32_t*, const uint32_t*> AgendaMonth::listed(int day) const {
    if (day < 1 || size_t(day) >= dayStarts_.size())
        return {nullptr, nullptr};
    const uint32_t* const base = listings_.data();
    return {base + dayStarts_[size_t(day - 1)], base + dayStarts_[size_t(day)]};
}

bool AgendaMonth::hasEvents(int day) const {
    const auto [from, to] = listed(day);
    return from != to;
}

std::vector<AgendaLine> AgendaMonth::lines(int day) const {
    const auto [from, to] = listed(day);
    // Listed to a bound: a rule every second gives a day 86,400 lines, which no one reads
    // and which would hold up every key.
    const uint32_t* end = to - from > kMostLinesOfADay ? from + kMostLinesOfADay : to;
    std::vector<AgendaLine> lines;
    lines.reserve(size_t(end - from) + 1);
    for (const uint32_t* at = from; at != end; ++at) {
        const agenda::Occurrence& o = occurrences_[*at];
        lines.push_back({occurrenceLine(o, first_ + day - 1), o.event->uid});
    }
    if (end != to)
        lines.push_back({QStringLiteral("……当天另有 %1 次日程，未一一列出").arg(to - end),
                         occurrences_[*end].event->uid});
    return lines;
}
