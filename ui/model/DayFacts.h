// What one day says wherever it is shown: the texts of its grid cell in the order they
// claim room, its colour and mark, its tooltip and its accessible name; and the title
// that names it. Each answer is computed from an engine object of its own.
#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace holidays {
class Schedule;
}

// Red, green and blue as dark as 4.5:1 needs on white and on the selected day's light blue.
namespace DayColours {
inline const QColor weekdayText{0, 0, 0};
inline const QColor sundayText{208, 0, 0};
inline const QColor saturdayText{0, 122, 0};
inline const QColor todayText{0, 0, 255};
inline const QColor dayOffText{208, 0, 0};
} // namespace DayColours

// What a day's text colour means; each colour set gives every meaning its own colour.
enum class DayTone { Weekday, Sunday, Saturday, Today, DayOff };

// Meaning of a day's colour (weekday 1 = Sunday .. 7 = Saturday): a day off wins over
// today, today over the weekend colours. A working day of the official schedule is drawn
// as a weekday whatever its weekday.
DayTone dayTone(int weekday, bool isToday, bool isDayOff, bool isWorkDay = false);
// The same day's colour in the light colours above.
QColor dayTextColour(int weekday, bool isToday, bool isDayOff, bool isWorkDay = false);

// The official schedule's mark of a day.
enum class DayMark { None, Off, Work };
QString markText(DayMark mark); // "休", "班" or empty

struct DayFacts {
    QDate date;
    // The day number with the lunar day (the month's name on its first day), then a
    // day-off festival, the other lunar festivals, the solar term, 入伏, then the
    // Gregorian and week-rule festivals.
    QStringList lines;
    QColor colour; // in the light colours
    DayTone tone = DayTone::Weekday;
    DayMark mark = DayMark::None;
    bool today = false;
    int weekday = 0;     // 1 = Sunday .. 7 = Saturday; 0 outside the engine's days
    QString arrangement; // the schedule's wording of the mark, e.g. "春节假期（休）"
    // The day has any of the user's events: its cell is marked.
    bool events = false;
    // Their lines, e.g. "09:00–10:00 例会", in the order they are listed; left empty where
    // only the mark was asked for.
    QStringList agenda;

    // Composed when asked, since a plan of the month needs neither.
    // every line, the arrangement, the events ("日程：" each), then the almanac's summary
    QString tooltip() const;
    // the whole date, whether it is today, then the same facts and events
    QString accessibleName() const;
};

// The facts of a Gregorian date; `schedule` may be null (no official schedule). Facts the
// engine cannot answer (a date outside its tables) are left out; never throws.
DayFacts dayFactsOf(QDate date, QDate today, const holidays::Schedule* schedule);

// The lunar date as the title and the day information write it.
struct LunarDateText {
    QString year;     // stem-branch and animal of the lunar year, e.g. "甲辰(龙)"
    QString monthDay; // e.g. "正月初五", "闰四月初一"
};
// Nothing outside the engine's lunar tables; never throws.
std::optional<LunarDateText> lunarDateText(int year, int month, int day);

// The week-rule festival as it joins the day's Gregorian festivals (space-separated):
// left out where one of them has the same name, so no name is written twice.
QString weekFestivalBeside(const QString& gregorian, const QString& week);

// Weekday of a date by the engine, 1 = Sunday .. 7 = Saturday; 0 for a date it cannot hold.
int weekdayOf(int year, int month, int day);

// Title of a day, e.g. "2024年1月15日 星期一  癸卯(兔) 腊月初五"; without a lunar date
// the lunar part is left out, without a weekday the weekday. Never throws.
QString composeTitle(int year, int month, int day);
