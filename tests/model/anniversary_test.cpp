// Which one a yearly all-day event's occurrence is, in the day's lines: Gregorian and lunar
// rules, a leap-month birthday, a year whose SKIP moves the day, and the events that are
// not counted. The Gregorian days of the lunar dates are lunar-javascript's (its month
// starts in tests/data/lunar-months.txt).
#include "ui/model/AgendaBook.h"
#include "ui/model/AgendaText.h"
#include "ui/model/MonthModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Failures print the texts, not their bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

class FixedDay : public Clock {
public:
    explicit FixedDay(QDate day) : day_(day) {}
    QDate today() const override { return day_; }

private:
    QDate day_;
};

QStringList linesOn(const AgendaBook& book, QDate date) {
    MonthModel model(std::make_shared<FixedDay>(date));
    model.select(date.year(), date.month(), date.day());
    model.setAgenda(&book);
    QStringList out;
    for (const AgendaLine& line : model.agendaLines(date.day()))
        out << line.text;
    return out;
}

struct Case {
    const char* name;
    // The event's lines between BEGIN:VEVENT and END:VEVENT, beside UID and SUMMARY.
    const char* lines;
    QDate shown;
    const char* expected; // the day's one line; nullptr when the day has none
};

// 妈妈生日 on 1964-03-08, born on it.
constexpr const char* kGregorian = "DTSTART;VALUE=DATE:19640308\nRRULE:FREQ=YEARLY\n";
// Born on 1964-09-20, 八月十五 of lunar 1964.
constexpr const char* kLunar =
    "DTSTART;VALUE=DATE:19640920\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15;SKIP=OMIT\n";
// Born on 2020-05-30, 闰四月初八 of lunar 2020; the next 闰四月 is lunar 2058's.
constexpr const char* kLeapBackward =
    "DTSTART;VALUE=DATE:20200530\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=8;SKIP=BACKWARD\n";
constexpr const char* kLeapForward =
    "DTSTART;VALUE=DATE:20200530\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=8;SKIP=FORWARD\n";
// Born on 2021-02-11, 腊月三十 of lunar 2020; lunar 2021's 腊月 has 29 days, so FORWARD takes
// 正月初一 of lunar 2022 (2022-02-01), which is still lunar 2021's birthday.
constexpr const char* kLastDayForward =
    "DTSTART;VALUE=DATE:20210211\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=30;SKIP=FORWARD\n";

const Case kCases[] = {
    {"Gregorian, 60 years on", kGregorian, QDate(2024, 3, 8), "全天 妈妈生日（第 60 个）"},
    {"Gregorian, a year on", kGregorian, QDate(1965, 3, 8), "全天 妈妈生日（第 1 个）"},
    {"Gregorian, the first day itself", kGregorian, QDate(1964, 3, 8), "全天 妈妈生日"},
    {"Gregorian, the month and day named",
     "DTSTART;VALUE=DATE:19640308\nRRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=8\n", QDate(2024, 3, 8),
     "全天 妈妈生日（第 60 个）"},
    {"Gregorian, 29 February in the leap years",
     "DTSTART;VALUE=DATE:20000229\nRRULE:FREQ=YEARLY\n", QDate(2024, 2, 29), "全天 妈妈生日（第 24 个）"},
    {"Gregorian, one occurrence moved: still that year's",
     "DTSTART;VALUE=DATE:19640308\nRRULE:FREQ=YEARLY\nEND:VEVENT\nBEGIN:VEVENT\nUID:e\n"
     "SUMMARY:妈妈生日\nRECURRENCE-ID;VALUE=DATE:20240308\nDTSTART;VALUE=DATE:20240309\n",
     QDate(2024, 3, 9), "全天 妈妈生日（第 60 个）"},
    {"lunar, 60 years on", kLunar, QDate(2024, 9, 17), "全天 妈妈生日（农历，第 60 个）"},
    {"lunar, a year on", kLunar, QDate(1965, 9, 10), "全天 妈妈生日（农历，第 1 个）"},
    {"lunar, the first day itself", kLunar, QDate(1964, 9, 20), "全天 妈妈生日"},
    // Born on 1967-01-01, 冬月廿一 of lunar 1966: lunar 2026's falls on 2026-12-29, 59
    // Gregorian years on but the 60th lunar birthday.
    {"lunar years counted, not Gregorian ones",
     "DTSTART;VALUE=DATE:19670101\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=11;BYMONTHDAY=21\n",
     QDate(2026, 12, 29), "全天 妈妈生日（农历，第 60 个）"},
    {"leap month, in the next year that has it", kLeapBackward, QDate(2058, 5, 29),
     "全天 妈妈生日（农历，第 38 个）"},
    {"leap month missing, SKIP=BACKWARD", kLeapBackward, QDate(2023, 5, 26),
     "全天 妈妈生日（农历，第 3 个）（今年无闰四月，按四月初八）"},
    {"leap month missing, SKIP=FORWARD", kLeapForward, QDate(2023, 6, 25),
     "全天 妈妈生日（农历，第 3 个）（今年无闰四月，按五月初八）"},
    {"30th missing, SKIP=FORWARD into the next lunar year", kLastDayForward, QDate(2022, 2, 1),
     "全天 妈妈生日（农历，第 1 个）（今年腊月无三十，按正月初一）"},
    {"30th missing, SKIP=BACKWARD",
     "DTSTART;VALUE=DATE:20210211\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=30;SKIP=BACKWARD\n",
     QDate(2025, 1, 28), "全天 妈妈生日（农历，第 4 个）（今年腊月无三十，按腊月廿九）"},
    // Moved by hand after SKIP moved it: the rule's day is in the next lunar year's 正月.
    {"lunar, moved after SKIP moved it",
     "DTSTART;VALUE=DATE:20210211\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=30;SKIP=FORWARD\n"
     "END:VEVENT\nBEGIN:VEVENT\nUID:e\nSUMMARY:妈妈生日\nRECURRENCE-ID;VALUE=DATE:20220201\n"
     "DTSTART;VALUE=DATE:20220203\n",
     QDate(2022, 2, 3), "全天 妈妈生日（农历，第 1 个）"},
    // Not counted: not yearly, not all-day, more than one day a year, not every year.
    {"timed", "DTSTART:19640308T090000\nDTEND:19640308T100000\nRRULE:FREQ=YEARLY\n",
     QDate(2024, 3, 8), "09:00–10:00 妈妈生日"},
    {"every other year", "DTSTART;VALUE=DATE:19640308\nRRULE:FREQ=YEARLY;INTERVAL=2\n",
     QDate(2024, 3, 8), "全天 妈妈生日"},
    {"a weekday rule", "DTSTART;VALUE=DATE:20000514\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=2SU\n",
     QDate(2024, 5, 12), "全天 妈妈生日"},
    {"two days a year", "DTSTART;VALUE=DATE:19640308\nRRULE:FREQ=YEARLY;BYMONTH=3,9;BYMONTHDAY=8\n",
     QDate(2024, 9, 8), "全天 妈妈生日"},
    {"lunar monthly", "DTSTART;VALUE=DATE:19640920\nRRULE:RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=15\n",
     QDate(2024, 9, 17), "全天 妈妈生日"},
    {"lunar, two days a year",
     "DTSTART;VALUE=DATE:19640920\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=1,15\n",
     QDate(2024, 9, 17), "全天 妈妈生日"},
    {"monthly", "DTSTART;VALUE=DATE:19640308\nRRULE:FREQ=MONTHLY\n", QDate(2024, 3, 8), "全天 妈妈生日"},
    {"once", "DTSTART;VALUE=DATE:20240308\n", QDate(2024, 3, 8), "全天 妈妈生日"},
};

TEST(Anniversaries, aYearlyAllDayEventSaysWhichOneTheDayIs) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("e.ics")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = QByteArray("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\nBEGIN:VEVENT\n"
                                     "UID:e\nSUMMARY:妈妈生日\n") +
                          c.lines + "END:VEVENT\nEND:VCALENDAR\n";
        text.replace("\n", "\r\n");
        file.write(text);
        file.close();
        AgendaBook book(dir.path());
        book.reload();
        ASSERT_TRUE(book.unreadable().empty()) << book.unreadableMessage().toStdString();
        const QStringList lines = linesOn(book, c.shown);
        const QStringList expected =
            c.expected ? QStringList{QString::fromUtf8(c.expected)} : QStringList{};
        EXPECT_EQ(lines, expected);
    }
}

} // namespace
