#include "DayInfo.h"

#include "engine/calendar_days.h"
#include "engine/clsDate.h"
#include "engine/disputed_days.h"
#include "holidays/Schedule.h"
#include "ui/model/AlmanacText.h"
#include "ui/model/DayFacts.h"
#include "ui/model/HolidayWording.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>

namespace {

// Both the record separator inside the collections and the line end of the composed text;
// splitRecords and withAgendaLines depend on it.
const QString kCrLf = QStringLiteral("\r\n");
const QString kSeparator = QString(35, QLatin1Char('='));

// Index of the first record containing the text, or -1.
qsizetype firstContaining(const QStringList& records, const QString& text) {
    // An empty text is contained in every record and would give 0, so callers rule out an empty
    // key first.
    for (qsizetype i = 0; i < records.size(); ++i)
        if (records[i].contains(text))
            return i;
    return -1;
}

// Records are split at line breaks and so cannot hold any; a marker stands for them instead. The
// record is taken by value, which leaves the collection unchanged.
QString withBreaks(QString record, const QString& marker) {
    return record.replace(marker, kCrLf);
}

QString number(int value) { return QString::number(value); }

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The term's instant as the sources print it, "HH:MM" rounded to the nearest minute; an
// instant in the last half minute of its day shows 23:59, as 00:00 under that day would
// read as its beginning.
QString termClock(const SolarTermTime& term) {
    const int second = (term.hour * 60 + term.minute) * 60 + term.second;
    // Adding 30 before the division rounds: 10:20:30 is 37230 s, (37230 + 30) / 60 = 621, shown as
    // 10:21. 23:59:40 would give 1440 and is held at 1439.
    const int minute = std::min((second + 30) / 60, 24 * 60 - 1);
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// A line for each month start or solar term of the day that other tables may put on the
// neighbouring day, so the day shown is not taken as the only answer.
QString disputeLines(int year, int month, int day) {
    if (year < calendar_days::kFirstYear || year > calendar_days::kLastYear)
        return {};
    const disputed_days::Dispute dispute =
        disputed_days::disputeOf(calendar_days::dayNumber(year, month, day));
    QString lines;
    if (dispute.monthStart)
        lines += QStringLiteral("此月朔在子夜前后，各家历表或差一日") + kCrLf;
    if (!dispute.term.empty())
        lines += fromUtf8(dispute.term) + QStringLiteral("在子夜前后，各家历表或差一日") + kCrLf;
    return lines;
}

}  // namespace

QStringList splitRecords(const QString& text) {
    // Empty records are kept because position carries meaning: a day number or a birthday's index
    // selects the record.
    return text.split(kCrLf, Qt::KeepEmptyParts);
}

QString readCollection(int number) {
    QFile file(QStringLiteral(":/CUSTOM/%1").arg(number));
    // A collection that cannot be opened gives an empty text, which splitRecords turns into a list
    // of one empty record.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder gbk("GBK");
    return gbk(file.readAll());
}

TextCollections loadTextCollections() {
    TextCollections texts;
    texts.arrBirthday = splitRecords(readCollection(101));
    texts.arrSignLove = splitRecords(readCollection(102));
    texts.arrAnimal = splitRecords(readCollection(103));
    texts.arrFlower = splitRecords(readCollection(104));
    texts.arrDayNum = splitRecords(readCollection(105));
    texts.arrSignInfo = splitRecords(readCollection(106));
    return texts;
}

QString mainWindowCaption(const QString& title) {
    return QStringLiteral("澄星万年历 - [") + title + QLatin1Char(']');
}

QString daysFromToday(QDate day, QDate today) {
    // Positive when the day is still to come: from 1 May to 4 May gives 3, "3天后". daysTo() also
    // gives 0 for an invalid date, so callers check both dates first.
    const qint64 days = today.daysTo(day);
    if (days == 0)
        return QStringLiteral("今天");
    return QString::number(std::abs(days)) + (days > 0 ? QStringLiteral("天后") : QStringLiteral("天前"));
}

QString holidayLines(const holidays::Schedule& schedule, int year, int month, int day) {
    constexpr std::size_t kShown = 5;  // a broken file must not push the day's text away
    const QString head = QStringLiteral("假日安排：");
    QString lines;
    const QString arrangement = arrangementText(schedule.lookup(year, month, day));
    if (!arrangement.isEmpty())
        lines += head + arrangement + kCrLf;
    // A year after the last notice known: it may be out already, and can be fetched.
    if (const std::vector<int> years = schedule.years(); !years.empty() && year > years.back())
        lines += QStringLiteral("%1 年放假安排尚未收录：日历 → 更新节假日安排…").arg(year) + kCrLf;
    const std::vector<holidays::Problem> problems = schedule.problemsOf(year);
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i) {
        // Line 0: the file as a whole.
        const QString where = problems[i].line > 0
                                  ? QStringLiteral("用户文件第 %1 行有误").arg(problems[i].line)
                                  : QStringLiteral("用户文件有误");
        lines += head + where + QStringLiteral("（%1）").arg(problemText(problems[i])) + kCrLf;
    }
    if (problems.size() > kShown)
        lines += head + QStringLiteral("用户文件另有 %1 处有误").arg(problems.size() - kShown) + kCrLf;
    return lines;
}

QString withAgendaLines(const QString& dayInfo, const QStringList& lines) {
    if (lines.isEmpty())
        return dayInfo;
    // After the separator, the heading and the separator again.
    qsizetype at = 0;
    // Each round moves past one line end. A text with too few lines makes indexOf() return -1,
    // which stops the loop, and the events then go to the very start.
    for (int line = 0; line < kFirstAgendaLine && at >= 0; ++line)
        if ((at = dayInfo.indexOf(kCrLf, at)) >= 0)
            at += kCrLf.size();
    if (at < 0)
        at = 0;
    QString events;
    for (const QString& line : lines)
        events += QStringLiteral("日程：") + line + kCrLf;
    // The separator closes the agenda block, so the text that followed the heading starts a
    // section of its own again.
    events += kSeparator + kCrLf;
    return QString(dayInfo).insert(at, events);
}

QString composeDayInfo(int year, int month, int day, const TextCollections& texts,
                       const holidays::Schedule* schedule, QDate today) {
    const QString Y = number(year), M = number(month), D = number(day);
    clsDate engine; // its own: the text depends on nothing but the arguments
    bool dateSet = true;
    try {
        engine.sInitDate(year, month, day);
    } catch (const std::exception&) {
        dateSet = false;  // a year the day number cannot hold: only the plain facts remain
    }
    const bool lunar = dateSet && engine.lValid();

    QString t;
    t.reserve(4096);
    t += kSeparator + kCrLf;
    t += QStringLiteral("日程信息 (") + Y + u'年' + M + u'月' + D + QStringLiteral("日)") + kCrLf;
    t += kSeparator + kCrLf;
    t += QStringLiteral("年份：") + fromUtf8(engine.Era(year)) + kCrLf;
    t += QStringLiteral("公历：") + Y + u'年' + M + u'月' + D + QStringLiteral("日 ") +
         (dateSet ? fromUtf8(engine.sWeekDayStr()) : QString()) + kCrLf;
    if (const auto lunarDate = lunarDateText(year, month, day))
        t += QStringLiteral("农历：") + lunarDate->year + u'年' + lunarDate->monthDay + kCrLf;
    if (const QDate shown(year, month, day); shown.isValid() && today.isValid())
        t += QStringLiteral("距今天：") + daysFromToday(shown, today) + kCrLf;
    t += kSeparator + kCrLf;
    t += QStringLiteral("公历节日：") + kCrLf;
    if (dateSet) {
        const QString gregorian = fromUtf8(engine.sHoliday());
        t += gregorian + u' ' + weekFestivalBeside(gregorian, fromUtf8(engine.wHoliday()));
    }
    t += kCrLf;
    t += QStringLiteral("农历节日：") + kCrLf;
    if (lunar)
        t += fromUtf8(engine.lHoliday());
    t += kCrLf;
    if (schedule)
        t += holidayLines(*schedule, year, month, day);
    if (dateSet) {
        std::optional<SolarTermTime> term;
        try {
            term = engine.lSolarTermTime();
        } catch (const std::exception&) {
            // a year whose terms the day number cannot hold: no term line
        }
        if (term)
            t += QStringLiteral("节气：") + fromUtf8(term->name) + u' ' + termClock(*term) + kCrLf;
        t += disputeLines(year, month, day);
    }
    t += kSeparator + kCrLf;
    if (const QString almanac = almanacLines(year, month, day, kCrLf); !almanac.isEmpty())
        t += almanac + kSeparator + kCrLf;

    if (day >= 1 && day <= texts.arrDayNum.size())
        t += texts.arrDayNum[day - 1];
    t += kCrLf;
    t += kSeparator + kCrLf;

    // Calendar order makes the first hit the right one: 1月1日 is also inside 11月1日.
    const QString dateKey = M + u'月' + D + u'日';
    const qsizetype birthday = firstContaining(texts.arrBirthday, dateKey);
    t += QStringLiteral("生日花语 - ");
    if (birthday >= 0 && birthday < texts.arrFlower.size())
        t += withBreaks(texts.arrFlower[birthday], QStringLiteral("\\n")) + kCrLf;
    t += kSeparator + kCrLf;

    const QString sign = fromUtf8(engine.Constellation(month, day));
    t += QStringLiteral("星座：") + sign + QStringLiteral("座(") +
         fromUtf8(engine.Constellation2(month, day)) + u')' + kCrLf;
    if (birthday >= 0)
        t += texts.arrBirthday[birthday] + kCrLf + kCrLf;
    if (!sign.isEmpty()) {
        const QString profileHead = sign + u'座';
        for (const QString& record : texts.arrSignInfo) {
            if (record.left(3) == profileHead) {
                t += withBreaks(record, QStringLiteral("$")) + kCrLf + kCrLf;
                break;
            }
        }
    }
    t += kCrLf;
    if (!sign.isEmpty()) {
        const qsizetype love = firstContaining(texts.arrSignLove, sign + QStringLiteral("座的男人和女人"));
        if (love >= 0)
            t += withBreaks(texts.arrSignLove[love], QStringLiteral("\\n")) + kCrLf;
    }
    t += kSeparator + kCrLf;

    t += QStringLiteral("属相：");
    QString animal;
    try {
        // Outside the tables the Gregorian year stands in for the lunar one.
        animal = fromUtf8(engine.YearAttribute(lunar ? engine.lYear() : year));
    } catch (const std::exception&) {
    }
    if (!animal.isEmpty()) {
        const qsizetype record = firstContaining(texts.arrAnimal, animal);
        if (record >= 0)
            t += withBreaks(texts.arrAnimal[record], QStringLiteral("\\n")) + kCrLf;
    }
    return t;
}
