// The day-information text: the calendar facts of the selected day followed by the
// descriptive records that the six text collections hold for its date, star sign and
// zodiac animal. Plain functions of their inputs, so tests compose without a window.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace holidays {
class Schedule;
}

// The six collections, each split into records as stored.
struct TextCollections {
    QStringList arrBirthday;  // 101
    QStringList arrSignLove;  // 102
    QStringList arrAnimal;    // 103
    QStringList arrFlower;    // 104
    QStringList arrDayNum;    // 105
    QStringList arrSignInfo;  // 106
};

// Splits decoded text at every CR LF; nothing is trimmed, a trailing separator gives
// a last empty record, lone LF characters stay inside their record.
QStringList splitRecords(const QString& text);

// Reads resource ":/CUSTOM/<number>" and decodes it from GBK; empty when missing.
QString readCollection(int number);

// All six collections, 101 to 106, from the embedded resources.
TextCollections loadTextCollections();

// "澄星万年历 - [" + title + "]"
QString mainWindowCaption(const QString& title);

// The whole text for Text1, CR LF line breaks. Never throws: a date the engine cannot
// convert loses its lunar lines. With a schedule, the festival sections are followed by
// the day's holiday arrangement and by the problems of the user's holiday file for the
// day's year. With a valid today, the date lines are followed by "距今天：" and
// daysFromToday.
// The day's almanac (黄历) follows the festival block in a section of its own.
QString composeDayInfo(int year, int month, int day, const TextCollections& texts,
                       const holidays::Schedule* schedule = nullptr, QDate today = {});

// The day information with the day's events under the heading, each line "日程：" and
// the event's, ruled off from the facts; the text as it was when there are none.
QString withAgendaLines(const QString& dayInfo, const QStringList& lines);
// The line (0-based) of that text where the first event's line is.
inline constexpr int kFirstAgendaLine = 3;

// How far the day is from today in the user's words: "今天", "3天后", "1天前".
QString daysFromToday(QDate day, QDate today);

// The "假日安排：" lines of a day, each ending in CR LF; empty on an ordinary day.
QString holidayLines(const holidays::Schedule& schedule, int year, int month, int day);
