#include "DayFacts.h"

#include "AlmanacText.h"
#include "HolidayWording.h"
#include "LocaleNames.h"
#include "engine/clsDate.h"
#include "holidays/Schedule.h"

namespace {

QString fromEngine(const std::string& text) {
    return QString::fromStdString(text);
}

// Runs one engine question; a question the tables cannot answer gives `fallback`.
template <typename Question, typename Result> Result ask(Question&& question, Result fallback) {
    try {
        return question();
    } catch (...) {
        return fallback;
    }
}

// An engine object on the date, or nothing for a date the day number cannot hold.
std::optional<clsDate> engineOn(int year, int month, int day) {
    clsDate date;
    return ask(
        [&]() -> std::optional<clsDate> {
            date.sInitDate(year, month, day);
            return date;
        },
        std::optional<clsDate>());
}

// The lunar date of an engine object of the caller's own, already on a date in the tables.
LunarDateText lunarTextOf(clsDate date) {
    // The names of the lunar year the day belongs to: 15 January 2024 is still 癸卯.
    const int lunarYear = date.lYear();
    return {fromEngine(date.GanZhi(lunarYear)) + u'(' + fromEngine(date.YearAttribute(lunarYear)) +
                u')',
            fromEngine(date.lMonthName()) + fromEngine(date.CDayStr(date.lDay()))};
}

QString dateWords(QDate date) {
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

} // namespace

DayTone dayTone(int weekday, bool isToday, bool isDayOff, bool isWorkDay) {
    if (isDayOff)
        return DayTone::DayOff;
    if (isToday)
        return DayTone::Today;
    if (isWorkDay)
        return DayTone::Weekday;
    if (weekday == 1)
        return DayTone::Sunday;
    if (weekday == 7)
        return DayTone::Saturday;
    return DayTone::Weekday;
}

QColor dayTextColour(int weekday, bool isToday, bool isDayOff, bool isWorkDay) {
    switch (dayTone(weekday, isToday, isDayOff, isWorkDay)) {
    case DayTone::DayOff:
        return DayColours::dayOffText;
    case DayTone::Today:
        return DayColours::todayText;
    case DayTone::Sunday:
        return DayColours::sundayText;
    case DayTone::Saturday:
        return DayColours::saturdayText;
    case DayTone::Weekday:
        break;
    }
    return DayColours::weekdayText;
}

QString markText(DayMark mark) {
    switch (mark) {
    case DayMark::Off:
        return QStringLiteral("休");
    case DayMark::Work:
        return QStringLiteral("班");
    case DayMark::None:
        break;
    }
    return {};
}

QString weekFestivalBeside(const QString& gregorian, const QString& week) {
    if (week.isEmpty() || gregorian.split(u' ').contains(week))
        return {};
    return week;
}

int weekdayOf(int year, int month, int day) {
    const std::optional<clsDate> date = engineOn(year, month, day);
    return date ? date->sWeekDay() : 0;
}

std::optional<LunarDateText> lunarDateText(int year, int month, int day) {
    const std::optional<clsDate> date = engineOn(year, month, day);
    if (!date || !date->lValid())
        return std::nullopt;
    return ask([&]() -> std::optional<LunarDateText> { return lunarTextOf(*date); },
               std::optional<LunarDateText>());
}

QString composeTitle(int year, int month, int day) {
    QString title = QStringLiteral("%1年%2月%3日").arg(year).arg(month).arg(day);
    const std::optional<clsDate> date = engineOn(year, month, day);
    if (!date)
        return title;
    title += u' ' + ask([&] { return fromEngine(date->sWeekDayStr()); }, QString());
    if (const auto lunar = lunarDateText(year, month, day))
        title += QStringLiteral("  ") + lunar->year + u' ' + lunar->monthDay;
    return title;
}

DayFacts dayFactsOf(QDate day, QDate today, const holidays::Schedule* schedule) {
    DayFacts facts;
    facts.date = day;
    facts.today = today.isValid() && day == today;
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d); // QDate works its parts out anew on every question
    const std::optional<clsDate> date = engineOn(y, m, d);
    const bool lunar = date && date->lValid();
    // A text the engine gives for the date; empty where it cannot answer.
    const auto text = [&](std::string (clsDate::*question)() const) {
        return date ? ask([&] { return fromEngine((*date.*question)()); }, QString()) : QString();
    };
    const QString solarFestival = text(&clsDate::sHoliday);
    const QString weekFestival = text(&clsDate::wHoliday);
    const QString lunarFestival = lunar ? text(&clsDate::lHoliday) : QString();
    const QString term = text(&clsDate::lSolarTerm);
    const QString heatStart = heatStartMark(y, m, d);
    const bool solarOff = date && ask([&] { return date->sHolidayRecess(); }, false);
    const bool lunarOff = lunar && ask([&] { return date->lHolidayRecess(); }, false);

    // The official schedule decides the colour of the years it covers; elsewhere the
    // festival flags do (春节 and 中秋节 are lunar rows). A listed day counts even in a
    // year the schedule does not cover: the last days of December can belong to the next
    // year's notice.
    const holidays::Arrangement arranged =
        schedule ? schedule->lookup(y, m, d) : holidays::Arrangement{};
    bool dayOff = solarOff || lunarOff;
    bool workDay = false;
    if (arranged.kind != holidays::DayKind::None || (schedule && schedule->covers(y))) {
        dayOff = arranged.kind == holidays::DayKind::Off;
        workDay = arranged.kind == holidays::DayKind::Work;
    }
    facts.mark = arranged.kind == holidays::DayKind::Off    ? DayMark::Off
                 : arranged.kind == holidays::DayKind::Work ? DayMark::Work
                                                            : DayMark::None;
    facts.weekday = date ? date->sWeekDay() : 0;
    facts.tone = dayTone(facts.weekday, facts.today, dayOff, workDay);
    facts.colour = dayTextColour(facts.weekday, facts.today, dayOff, workDay);

    QString first = QString::number(d);
    if (lunar) {
        // The first day of a lunar month names the month, so a leap month can be seen.
        const QString lunarDay =
            date->lDay() == 1
                ? text(&clsDate::lMonthName)
                : ask([&] { return fromEngine(date->CDayStr(date->lDay())); }, QString());
        if (!lunarDay.isEmpty())
            first += u' ' + lunarDay;
    }
    facts.lines << first;

    // Week-rule festivals join the Gregorian ones the way the table joins its names.
    QString gregorian = solarFestival;
    if (const QString week = weekFestivalBeside(solarFestival, weekFestival); !week.isEmpty())
        gregorian = gregorian.isEmpty() ? week : gregorian + u' ' + week;
    // The order in which the facts claim room when not all of them fit.
    const bool solarRowOff = solarOff && !solarFestival.isEmpty();
    const QString* const order[] = {
        lunarOff ? &lunarFestival : nullptr, solarRowOff ? &gregorian : nullptr,
        lunarOff ? nullptr : &lunarFestival, &term, &heatStart, solarRowOff ? nullptr : &gregorian};
    for (const QString* fact : order)
        if (fact && !fact->isEmpty())
            facts.lines << *fact;

    if (facts.mark != DayMark::None)
        facts.arrangement = arrangementText(arranged);
    return facts;
}

QString DayFacts::tooltip() const {
    QString tip = lines.join(u'\n');
    if (!arrangement.isEmpty())
        tip += QStringLiteral("\n假日安排：") + arrangement;
    for (const QString& line : agenda)
        tip += QStringLiteral("\n日程：") + line;
    for (const QString& line : almanacTipLines(date.year(), date.month(), date.day()))
        tip += u'\n' + line;
    return tip;
}

QString DayFacts::accessibleName() const {
    QString name = dateWords(date);
    if (weekday > 0)
        name += u' ' + LocaleNames::weekdayName(weekday);
    // A sighted user sees today's frame; a listener hears it beside the date.
    if (today)
        name += QStringLiteral("，今天");
    if (const auto lunar = lunarDateText(date.year(), date.month(), date.day()))
        name += QStringLiteral("，农历") + lunar->monthDay;
    for (qsizetype i = 1; i < lines.size(); ++i)
        name += u'，' + lines[i];
    if (!arrangement.isEmpty())
        name += u'，' + arrangement;
    for (const QString& line : agenda)
        name += QStringLiteral("，日程：") + line;
    return name;
}
