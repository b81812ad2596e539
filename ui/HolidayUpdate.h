// The year's official holiday arrangement kept current: a year file in the format of the
// community data set holiday-cn ({"year":2027,"papers":[…],"days":[{"name":"元旦",
// "date":"2027-01-01","isOffDay":true},…]}), checked, and written into the user's
// holidays.txt as that year's lines (the format the program reads), the other years of
// the file kept. Plain functions; the download is HolidayDownload's.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>

#include <vector>

namespace holidayupdate {

struct Day {
    QDate date;
    bool off = false; // 休; else 班
    QString holiday;  // as the program names it: 元旦节, 春节, 国庆中秋…
};

struct Year {
    int year = 0;
    std::vector<Day> days; // by date
    QString error;         // not empty: the file was refused, and why (Chinese)
};

// The program's name for a holiday as holiday-cn names it ("元旦" → "元旦节", "中秋节、
// 国庆节" → "国庆中秋"); empty for a name it does not know.
QString holidayName(const QString& holidayCnName);

// Reads and checks one year file: an object with that "year" (any year when `expected`
// is 0) and a "days" list that is not empty, each day a real date of that year (or of the
// last days of the December before, for 元旦), a known name and a true or false isOffDay,
// no date twice.
Year parseYear(const QByteArray& json, int expected);

// The user's holidays.txt (`existing`, possibly empty) with every line of `year.year`
// replaced by its days, under a comment naming `source` and `today`; comments and the
// other years' lines stay as they were.
QString mergedUserFile(const QString& existing, const Year& year, const QString& source,
                       QDate today);

// The address of a year's file: "{year}" in `address` replaced by the year.
QUrl yearUrl(const QString& address, int year);

} // namespace holidayupdate
