// The agenda in memory and what the windows say of it: loading a folder with a bad file,
// the user's changes and their signals, import as the command line reports it, the lines
// of a day with the notes SKIP and the sync leave, and the editor's form.
#include "agenda/Ical.h"
#include "ui/model/AgendaBook.h"
#include "ui/model/AgendaText.h"
#include "ui/model/EventForm.h"
#include "ui/model/MonthModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <memory>
#include <ostream>

// Failures print the texts, not their bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// QString, which is not the global one when Qt is built with a namespace.
QT_END_NAMESPACE

namespace {

// The form's times are Beijing time, whatever the machine's zone.
const bool kBeijingTime = [] {
    // This runs while the file's globals are initialized, before a test starts. tzset() makes the
    // C library take up the new TZ. The zone tests rest on it: "Asia/Shanghai" is expected by name
    // in a new timed event, and 20:00 in New York is expected to show as 08:00.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    return true;
}();

using EventForm::Repeat;
using lunar_calendar::Skip;

// Gives MonthModel a today that stays put, so no result depends on the date the tests are run.
class FixedDay : public Clock {
public:
    explicit FixedDay(QDate day) : day_(day) {}
    QDate today() const override { return day_; }

private:
    QDate day_;
};

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
// calling test goes on. The file is closed when it goes out of scope, so the bytes can be read
// back as soon as this returns.
void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// An event entered through the form, as the editor would save it.
agenda::Event entered(const EventForm::Fields& fields, const std::string& uid) {
    // The base carries nothing but the UID, so the rest of the event comes from the fields. The
    // form must have no complaint about them. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    agenda::Event base;
    base.uid = uid;
    EXPECT_EQ(EventForm::problemOf(fields), QString());
    return EventForm::eventOf(fields, base);
}

// Fields of an all-day event repeating each lunar year. newOn() fills in what is not set here, and
// its date of 1 January 2000 is replaced at the end.
EventForm::Fields lunarYearly(const QString& title, int year, int month, bool leap, int day,
                              Skip skip) {
    EventForm::Fields f = EventForm::newOn(QDate(2000, 1, 1));
    f.title = title;
    f.lunarDate = true;
    f.lunarYear = year;
    f.lunarMonth = month;
    f.lunarLeap = leap;
    f.lunarDay = day;
    f.repeat = Repeat::LunarYearly;
    f.skip = skip;
    // Has to come after the lunar fields, from which it is worked out: 2020, leap month 4, day 1
    // gives 23 May 2020. The round-trip test compares whole Fields, so a Gregorian date out of
    // step with the lunar one would fail there.
    f.gregorian = EventForm::dateOf(f);
    return f;
}

// The lines the month model gives a day.
QStringList linesOn(const AgendaBook& book, QDate date) {
    // The model is built anew for each call, so nothing it listed for an earlier day or book can
    // reach the result.
    MonthModel model(std::make_shared<FixedDay>(date));
    model.select(date.year(), date.month(), date.day());
    model.setAgenda(&book);
    QStringList out;
    for (const AgendaLine& line : model.agendaLines(date.day()))
        out << line.text;
    return out;
}

// Each test gets its own temporary directory, removed with the fixture. The agenda folder inside
// it is not created here; that is left to the book.
class AgendaBookTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/agenda"); }
};

TEST_F(AgendaBookTest, unreadableFilesAreNamedWithTheirReasonAndTheOthersLoad) {
    {
        // A first book saves one good event and is gone before the folder is read again. It also
        // has to run before write() below, because QFile creates a file but not the directory it
        // lies in.
        AgendaBook writer(folder());
        QString error;
        ASSERT_TRUE(writer.save(
            entered(lunarYearly("中秋", 2024, 8, false, 15, Skip::Backward), "a"), &error))
            << error.toStdString();
    }
    // The date has seven digits where iCalendar wants eight, and the calendar is never closed.
    const QByteArray broken =
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2024013\r\nEND:VEVENT\r\n";
    write(folder() + QStringLiteral("/broken.ics"), broken);
    AgendaBook book(folder());
    // Connected before reload(), so that the load itself is counted: one changed for the whole
    // folder, however many files it holds.
    int changed = 0, edited = 0;
    QObject::connect(&book, &AgendaBook::changed, [&] { ++changed; });
    QObject::connect(&book, &AgendaBook::edited, [&] { ++edited; });
    book.reload();
    ASSERT_EQ(book.events().size(), 1u);
    EXPECT_EQ(book.events()[0].details.title, "中秋");
    const QString message = book.unreadableMessage();
    EXPECT_TRUE(message.contains(folder() + QStringLiteral("/broken.ics")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("第 "))) << message.toStdString();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(edited, 0); // a load is not the user's change
    // Loading must leave a file it cannot read byte for byte as it was, since it may be the user's
    // only copy.
    QFile file(folder() + QStringLiteral("/broken.ics"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
}

TEST_F(AgendaBookTest, savesAndRemovalsReachTheDiskAndSignal) {
    AgendaBook book(folder());
    book.reload();
    // Connected after the first reload(), so the counts at the end are the user's three changes
    // alone: two saves and one removal. The reloads of the second book signal on that book and are
    // not counted.
    int changed = 0, edited = 0;
    QObject::connect(&book, &AgendaBook::changed, [&] { ++changed; });
    QObject::connect(&book, &AgendaBook::edited, [&] { ++edited; });
    const uint64_t before = book.revision();
    QString error;
    agenda::Event event =
        entered(lunarYearly("生日", 2020, 4, true, 1, Skip::Backward), AgendaBook::newUid());
    ASSERT_TRUE(book.save(event, &error));
    event.details.title = "奶奶生日";
    ASSERT_TRUE(book.save(event, &error)); // the same UID replaces
    EXPECT_EQ(book.events().size(), 1u);
    EXPECT_GT(book.revision(), before);

    // A second book on the same folder shares no memory with the first, so what it holds has been
    // through the file. The leap month and the skip rule are compared as well as the title,
    // because losing either would move the birthday in later years.
    AgendaBook again(folder());
    again.reload();
    ASSERT_EQ(again.events().size(), 1u);
    EXPECT_EQ(again.events()[0].details.title, "奶奶生日");
    EXPECT_EQ(again.events()[0].details.start, event.details.start);
    EXPECT_EQ(again.events()[0].recurrence.months, event.recurrence.months);
    EXPECT_EQ(again.events()[0].recurrence.skip, Skip::Backward);

    ASSERT_TRUE(book.remove(event.uid, &error));
    EXPECT_TRUE(book.events().empty());
    again.reload();
    EXPECT_TRUE(again.events().empty());
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(edited, 3);
}

TEST_F(AgendaBookTest, aFailedSaveChangesNothing) {
    // A regular file stands where a parent directory is needed, so the folder cannot be made
    // whatever rights the tests run with.
    write(dir.path() + QStringLiteral("/file"), "not a folder");
    AgendaBook book(dir.path() + QStringLiteral("/file/agenda"));
    book.reload();
    int changed = 0;
    QObject::connect(&book, &AgendaBook::changed, [&] { ++changed; });
    QString error;
    EXPECT_FALSE(book.save(entered(lunarYearly("x", 2024, 1, false, 1, Skip::Omit), "x"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The event must not stay in memory when the disk refused it; otherwise the windows would show
    // something that is gone at the next start.
    EXPECT_TRUE(book.events().empty());
    EXPECT_EQ(changed, 0);
}

TEST_F(AgendaBookTest, importSavesTheWholeEventsAndNamesTheLinesOfTheOthers) {
    const QString path = CALENDAR_TEST_DATA "/agenda/malformed.ics";
    AgendaBook book(folder());
    book.reload();
    int edited = 0;
    QObject::connect(&book, &AgendaBook::edited, [&] { ++edited; });
    const TransferReport report = book.importFile(path);
    // Status 1 goes together with saved events: a bad event in the file does not hold back the
    // whole ones. Each side must be non-empty below, or the test would prove nothing about a mixed
    // file.
    EXPECT_EQ(report.status, 1);
    ASSERT_FALSE(report.saved.empty());
    EXPECT_EQ(book.events().size(), report.saved.size());
    ASSERT_FALSE(report.problems.isEmpty());
    EXPECT_TRUE(report.problems.front().startsWith(path + u':'))
        << report.problems.front().toStdString();
    // One signal for the whole import, not one for each event saved.
    EXPECT_EQ(edited, 1);
    AgendaBook again(folder());
    again.reload();
    EXPECT_EQ(again.events().size(), report.saved.size());

    const QString out = dir.path() + QStringLiteral("/out.ics");
    const TransferReport exported = book.exportFile(out);
    EXPECT_EQ(exported.status, 0);
    // The export is read into an empty book in another folder. In the same book, the UIDs would
    // replace the events already there and the equal count would show nothing.
    AgendaBook other(dir.path() + QStringLiteral("/other"));
    other.reload();
    EXPECT_EQ(other.importFile(out).status, 0);
    EXPECT_EQ(other.events().size(), book.events().size());
}

TEST(AgendaText, skipNotesNameTheMissingMonthOrDay) {
    struct Case {
        agenda::Event event;
        QDate day;
        QString line;
    };
    // The number in 第 N 个 is how many lunar years the occurrence lies after the first: 2024 − 2020
    // = 4, and 2026 − 2023 = 3, although that last day falls in February 2027. The first
    // occurrence has neither number nor note. Backward and Forward differ by one day here, 5 and 6
    // February.
    const Case cases[] = {
        // 闰四月初一 in a year without 闰四月
        {entered(lunarYearly("奶奶生日", 2020, 4, true, 1, Skip::Backward), "a"), QDate(2024, 5, 8),
         QStringLiteral("全天 奶奶生日（农历，第 4 个）（今年无闰四月，按四月初一）")},
        {entered(lunarYearly("奶奶生日", 2020, 4, true, 1, Skip::Backward), "a"),
         QDate(2020, 5, 23), QStringLiteral("全天 奶奶生日")},
        // 腊月三十 of lunar 2023 repeats; lunar 2026's 腊月 has 29 days
        {entered(lunarYearly("忌日", 2023, 12, false, 30, Skip::Backward), "b"), QDate(2027, 2, 5),
         QStringLiteral("全天 忌日（农历，第 3 个）（今年腊月无三十，按腊月廿九）")},
        {entered(lunarYearly("忌日", 2023, 12, false, 30, Skip::Forward), "b"), QDate(2027, 2, 6),
         QStringLiteral("全天 忌日（农历，第 3 个）（今年腊月无三十，按正月初一）")},
    };
    for (const Case& c : cases) {
        // A fresh folder and book for each case: the UIDs repeat between cases, and the expected
        // line has to be the only one of its day.
        QTemporaryDir dir;
        AgendaBook book(dir.path());
        QString error;
        ASSERT_TRUE(book.save(c.event, &error));
        EXPECT_EQ(linesOn(book, c.day), QStringList{c.line}) << c.line.toStdString();
    }
    // 闰四月三十 forward in 1952, whose leap month is 闰五月
    EXPECT_EQ(skipNote({1952, 4, true, 30}, dayNumberOf(QDate(1952, 6, 22))),
              QStringLiteral("今年无闰四月，按闰五月初一"));
}

TEST(AgendaText, aDayListsAllDayEventsFirstThenByTimeWithTheSyncMarkers) {
    QTemporaryDir dir;
    AgendaBook book(dir.path());
    QString error;
    // Times are written as hours times 100 plus minutes: 1830 / 100 is 18 and 1830 % 100 is 30.
    // Nine o'clock is 900, as a leading zero would make the literal octal.
    auto timed = [](const char* title, int from, int to, const std::string& uid) {
        EventForm::Fields f = EventForm::newOn(QDate(2024, 9, 17));
        f.title = QString::fromUtf8(title);
        f.allDay = false;
        f.start = QTime(from / 100, from % 100);
        f.end = QTime(to / 100, to % 100);
        return entered(f, uid);
    };
    agenda::Event conflict = timed("例会", 900, 1030, "d");
    // The copy has the lower UID and is saved before the event it copies, yet it is expected after
    // it. Sorting by UID or by order of saving would fail here.
    conflict.details.keptLines = {"X-CHENGXING-CONFLICT-OF:e"};
    ASSERT_TRUE(book.save(timed("晚饭", 1830, 2000, "c"), &error));
    ASSERT_TRUE(book.save(conflict, &error));
    ASSERT_TRUE(book.save(timed("例会", 900, 1030, "e"), &error));
    agenda::Event fixed = entered(lunarYearly("中秋", 2024, 8, false, 15, Skip::Backward), "f");
    fixed.details.keptLines = {"x-chengxing-lunar-edited:true"};
    ASSERT_TRUE(book.save(fixed, &error));
    EXPECT_EQ(linesOn(book, QDate(2024, 9, 17)),
              (QStringList{QStringLiteral("全天 中秋（农历规则已在别处改为固定日期）"),
                           QStringLiteral("09:00–10:30 例会"),
                           QStringLiteral("09:00–10:30 例会（冲突副本）"),
                           QStringLiteral("18:30–20:00 晚饭")}));
    // The end of an all-day event is the day after its last, so the festival of the 17th ends on
    // the 18th without being listed there.
    EXPECT_TRUE(linesOn(book, QDate(2024, 9, 18)).isEmpty());
}

TEST(AgendaText, theMonthMarksTheDaysWithEventsAndTheirTooltipsAndNamesListThem) {
    QTemporaryDir dir;
    AgendaBook book(dir.path());
    QString error;
    ASSERT_TRUE(
        book.save(entered(lunarYearly("中秋", 2024, 8, false, 15, Skip::Backward), "m"), &error));
    EventForm::Fields trip = EventForm::newOn(QDate(2024, 9, 30));
    trip.title = QStringLiteral("旅行");
    agenda::Event event = entered(trip, "t");
    // The form ends the event on 1 October, the day after its only day. Two more make that 3
    // October, which is not part of the event and is checked to be empty below.
    event.details.end.day += 2; // 30 September to 2 October
    ASSERT_TRUE(book.save(event, &error));

    MonthModel model(std::make_shared<FixedDay>(QDate(2024, 9, 1)));
    model.select(2024, 9, 1);
    EXPECT_TRUE(model.dayFacts(17).agenda.isEmpty()); // no book yet: as without events
    model.setAgenda(&book);
    for (int day = 1; day <= 30; ++day)
        EXPECT_EQ(model.dayFacts(day).agenda.isEmpty(), day != 17 && day != 30) << day;
    EXPECT_TRUE(model.dayFacts(17).tooltip().contains(QStringLiteral("\n日程：全天 中秋")));
    EXPECT_TRUE(model.dayFacts(17).accessibleName().endsWith(QStringLiteral("，日程：全天 中秋")));
    model.select(2024, 10, 1);
    EXPECT_EQ(model.dayFacts(2).agenda, QStringList{QStringLiteral("全天 旅行")});
    EXPECT_TRUE(model.dayFacts(3).agenda.isEmpty());
    // A change of the book shows at once.
    ASSERT_TRUE(book.remove("t", &error));
    // No select() or setAgenda() in between: the model has to notice the removal by itself, for
    // the month it is showing.
    EXPECT_TRUE(model.dayFacts(2).agenda.isEmpty());
    model.select(2025, 10, 1);
    EXPECT_EQ(model.dayFacts(6).agenda, QStringList{QStringLiteral("全天 中秋（农历，第 1 个）")});
}

// A rule every minute gives a day 1,440 occurrences: the day lists a bounded number and
// counts the rest in one line.
TEST(AgendaText, aDayListsABoundedNumberOfLines) {
    QTemporaryDir dir;
    AgendaBook book(dir.path());
    const agenda::Reading read = agenda::readCalendar(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:m\r\n"
        "DTSTAMP:20240101T000000Z\r\nDTSTART:20240301T000000\r\nRRULE:FREQ=MINUTELY\r\n"
        "SUMMARY:每分\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(read.events.size(), 1u);
    QString error;
    ASSERT_TRUE(book.save(read.events[0], &error));
    // The month is asked directly, without MonthModel. On 2 March the rule runs from 00:00 to
    // 23:59; 1440 occurrences less the 1240 in the last line leaves 200 listed, and the counting
    // line comes on top, hence the + 1. That line carries the UID of the event too.
    const AgendaMonth month(book, 2024, 3);
    const std::vector<AgendaLine> lines = month.lines(2);
    ASSERT_EQ(lines.size(), size_t(AgendaMonth::kMostLinesOfADay) + 1);
    EXPECT_EQ(lines.front().text, QStringLiteral("00:00 每分"));
    EXPECT_EQ(lines.back().text, QStringLiteral("……当天另有 1240 次日程，未一一列出"));
    EXPECT_EQ(lines.back().uid, "m");
}

// Each day's lines from an expansion of that day alone, as the book gives it.
std::vector<AgendaLine> expandedOn(const AgendaBook& book, QDate date) {
    // The yardstick for the month listing: both ends of the range are the same day, so only that
    // day is expanded. It adds no counting line, so it can be compared with the model only on days
    // below the limit.
    std::vector<AgendaLine> lines;
    const int64_t day = dayNumberOf(date);
    for (const agenda::Occurrence& o : book.occurrences(day, day))
        lines.push_back({occurrenceLine(o, day), o.event->uid});
    return lines;
}

QStringList textsOf(const std::vector<AgendaLine>& lines) {
    QStringList texts;
    // The UID is joined to the text so that a line with the right words but the wrong event behind
    // it does not pass.
    for (const AgendaLine& line : lines)
        texts << line.text + u' ' + QString::fromStdString(line.uid);
    return texts;
}

TEST(AgendaText, theMonthListsOnEachDayWhatThatDayAloneExpandsTo) {
    QTemporaryDir dir;
    AgendaBook book(dir.path());
    QString error;
    // Across the end of September, into October, and overnight from its last evening.
    EventForm::Fields trip = EventForm::newOn(QDate(2024, 9, 29));
    trip.title = QStringLiteral("旅行");
    agenda::Event tripEvent = entered(trip, "trip");
    // From an end of 30 September to one of 3 October: the trip covers 29 and 30 September and 1
    // and 2 October, so both months must show their part of it.
    tripEvent.details.end.day += 3;
    ASSERT_TRUE(book.save(tripEvent, &error));
    EventForm::Fields night = EventForm::newOn(QDate(2024, 9, 30));
    night.title = QStringLiteral("夜车");
    night.allDay = false;
    night.start = QTime(23, 0);
    night.end = QTime(23, 30);
    agenda::Event nightEvent = entered(night, "night");
    // Minute 90 of the next day is 01:30. The form wants an end later than the start, so it was
    // given 23:30 and the overnight end is set on the event itself.
    nightEvent.details.end = {nightEvent.details.start.day + 1, 90};
    ASSERT_TRUE(book.save(nightEvent, &error));
    // 初一 and 十五 every lunar month, one of them moved, one left out.
    EventForm::Fields monthly = EventForm::newOn(QDate(2024, 9, 3));
    monthly.title = QStringLiteral("上香");
    monthly.repeat = Repeat::LunarMonthly;
    ASSERT_TRUE(EventForm::setLunarFrom(monthly, QDate(2024, 9, 3)));
    agenda::Event incense = entered(monthly, "incense");
    // The form gave a single day, the 初一 of 3 September. With 十五 added, the rule falls on 3 and 17
    // September and 3 and 17 October; the exclusion then takes out 3 October.
    incense.recurrence.days = {1, 15};
    incense.excluded = {{dayNumberOf(QDate(2024, 10, 3)), 0}};
    agenda::MovedOccurrence moved;
    // recurrenceId names the day the rule gave, the 17th, and the details say where it went, the
    // 18th. The 17th must then be empty. The details are copied first, and title, start and end
    // are changed afterwards.
    moved.recurrenceId = {dayNumberOf(QDate(2024, 9, 17)), 0};
    moved.details = incense.details;
    moved.details.title = "上香（改期）";
    moved.details.start = {dayNumberOf(QDate(2024, 9, 18)), 0};
    moved.details.end = {dayNumberOf(QDate(2024, 9, 19)), 0};
    incense.moved = {moved};
    ASSERT_TRUE(book.save(incense, &error));
    agenda::Event copy = entered(trip, "trip-copy");
    copy.details.end = tripEvent.details.end;
    copy.details.keptLines = {"X-CHENGXING-CONFLICT-OF:trip"};
    ASSERT_TRUE(book.save(copy, &error));

    MonthModel model(std::make_shared<FixedDay>(QDate(2024, 9, 1)));
    model.setAgenda(&book);
    // Guards against an empty agreement: if both ways of expanding lost the same events, each
    // comparison below would still hold, but this count would not.
    int marked = 0;
    // September comes a second time after October, so that a listing left over from either month
    // would show.
    for (const QDate month : {QDate(2024, 9, 1), QDate(2024, 10, 1), QDate(2024, 9, 1)}) {
        model.select(month.year(), month.month(), 1);
        for (int day = 1; day <= month.daysInMonth(); ++day) {
            const QDate date(month.year(), month.month(), day);
            const QStringList expected = textsOf(expandedOn(book, date));
            EXPECT_EQ(textsOf(model.agendaLines(day)), expected) << date.toString().toStdString();
            const DayFacts listed = model.dayFacts(day);
            // MarkOnly answers whether the day has events without giving their lines. The mark
            // must agree with the full listing on each day, or the calendar would mark a day whose
            // list is empty.
            const DayFacts mark =
                model.dayFacts(day, model.today(), MonthModel::EventLines::MarkOnly);
            EXPECT_EQ(listed.events, !expected.isEmpty()) << day;
            EXPECT_EQ(mark.events, !expected.isEmpty()) << day;
            EXPECT_EQ(model.hasEvents(day), !expected.isEmpty()) << day;
            EXPECT_TRUE(mark.agenda.isEmpty());
            marked += mark.events;
        }
    }
    // 3 (八月初一), 18 (十五 moved from the 17th), 29 and 30 September, twice; 1 and 2
    // October, and 17 (九月十五; 初一 is left out).
    EXPECT_EQ(marked, 2 * 4 + 3);
    model.select(2024, 10, 1);
    EXPECT_EQ(textsOf(model.agendaLines(1)),
              (QStringList{QStringLiteral("全天 旅行 trip"),
                           QStringLiteral("全天 旅行（冲突副本） trip-copy"),
                           QStringLiteral("至 01:30 夜车 night")}));
}

TEST_F(AgendaBookTest, aMonthComeBackToShowsTheBookAsItIsNow) {
    AgendaBook book(folder());
    book.reload();
    QString error;
    agenda::Event festival = entered(lunarYearly("中秋", 2024, 8, false, 15, Skip::Backward), "m");
    ASSERT_TRUE(book.save(festival, &error));
    MonthModel model(std::make_shared<FixedDay>(QDate(2024, 9, 1)));
    model.setAgenda(&book);
    model.select(2024, 9, 17);
    EXPECT_EQ(textsOf(model.agendaLines(17)), QStringList{QStringLiteral("全天 中秋 m")});
    model.select(2024, 10, 1);
    EXPECT_FALSE(model.hasEvents(17));

    // An edit while another month is shown.
    festival.details.title = "中秋节";
    // The model shows October at this moment. Going back to September must give the new title, not
    // lines made before the edit.
    ASSERT_TRUE(book.save(festival, &error));
    model.select(2024, 9, 17);
    EXPECT_EQ(model.dayFacts(17).agenda, QStringList{QStringLiteral("全天 中秋节")});

    // Another program's change to the folder, read by a reload.
    {
        // A second book on the same folder plays the other program. The first book keeps its own
        // events in memory, so the model goes on showing the festival until reload().
        AgendaBook other(folder());
        other.reload();
        ASSERT_TRUE(other.remove("m", &error));
        EventForm::Fields trip = EventForm::newOn(QDate(2024, 10, 2));
        trip.title = QStringLiteral("旅行");
        ASSERT_TRUE(other.save(entered(trip, "t"), &error));
    }
    EXPECT_TRUE(model.hasEvents(17)); // not read yet
    book.reload();
    // Asked without a new select(): the reload alone must refresh the month on show.
    EXPECT_FALSE(model.hasEvents(17));
    EXPECT_TRUE(model.agendaLines(17).empty());
    model.select(2024, 10, 2);
    EXPECT_TRUE(model.hasEvents(2));
    EXPECT_EQ(model.dayFacts(2).agenda, QStringList{QStringLiteral("全天 旅行")});
}

TEST(AgendaText, theSyncMarkersAreReadWhateverTheCaseAndTheCharacters) {
    struct Case {
        std::vector<std::string> kept;
        QString line;
    };
    // The name must match as a whole, in either case and with or without parameters: OFF is not
    // OF, and a name without a colon does not count. The value is compared without the blanks
    // around it, the tab and the ideographic space U+3000 included, but TRUE! is not TRUE. With
    // both markers the conflict is named first, whatever their order in the event.
    const Case cases[] = {
        {{"X-CHENGXING-CONFLICT-OF:e"}, QStringLiteral("全天 例会（冲突副本）")},
        {{"x-ChengXing-Conflict-Of;X-BY=张三:e"}, QStringLiteral("全天 例会（冲突副本）")},
        {{"X-CHENGXING-CONFLICT-OFF:e"}, QStringLiteral("全天 例会")},
        {{"X-CHENGXING-CONFLICT"}, QStringLiteral("全天 例会")},
        {{"X-CHENGXING-LUNAR-EDITED: True\t"},
         QStringLiteral("全天 例会（农历规则已在别处改为固定日期）")},
        {{"X-CHENGXING-LUNAR-EDITED:\u3000TRUE"},
         QStringLiteral("全天 例会（农历规则已在别处改为固定日期）")},
        {{"X-CHENGXING-LUNAR-EDITED:FALSE"}, QStringLiteral("全天 例会")},
        {{"X-CHENGXING-LUNAR-EDITED:TRUE!"}, QStringLiteral("全天 例会")},
        {{"DTSTAMP:20240101T000000Z", "X-CHENGXING-LUNAR-EDITED:true", "X-CHENGXING-CONFLICT-OF:e"},
         QStringLiteral("全天 例会（冲突副本）（农历规则已在别处改为固定日期）")},
    };
    for (const Case& c : cases) {
        agenda::Details details;
        details.title = "例会";
        details.start = {dayNumberOf(QDate(2024, 9, 17)), 0};
        details.end = {details.start.day + 1, 0};
        details.keptLines = c.kept;
        // Put together by hand, without a book. The occurrence only points to the details, so they
        // have to outlive the call of occurrenceLine().
        agenda::Occurrence o;
        o.details = &details;
        o.start = details.start;
        o.end = details.end;
        EXPECT_EQ(occurrenceLine(o, details.start.day), c.line) << c.kept.front();
    }
}

TEST(EventFormTest, fieldsAndEventsRoundTrip) {
    agenda::Event birthday =
        entered(lunarYearly("奶奶生日", 2020, 4, true, 1, Skip::Backward), "u");
    EXPECT_EQ(birthday.recurrence.kind, agenda::Recurrence::Kind::LunarYearly);
    EXPECT_EQ(birthday.recurrence.months, (std::vector<agenda::LunarMonth>{{4, true}}));
    EXPECT_EQ(birthday.recurrence.days, std::vector<int32_t>{1});
    EXPECT_EQ(birthday.recurrence.skip, Skip::Backward);
    EXPECT_EQ(dateOfDayNumber(birthday.details.start.day), QDate(2020, 5, 23));
    const EventForm::Fields shown = EventForm::fieldsOf(birthday);
    EXPECT_EQ(shown, lunarYearly("奶奶生日", 2020, 4, true, 1, Skip::Backward));
    // Opening an event and saving it unchanged must give back the same event, down to the UID,
    // which the fields do not supply.
    EXPECT_EQ(EventForm::eventOf(shown, birthday), birthday);

    EventForm::Fields meeting = EventForm::newOn(QDate(2024, 2, 14));
    meeting.title = QStringLiteral("周会");
    meeting.allDay = false;
    meeting.start = QTime(14, 0);
    meeting.end = QTime(15, 30);
    meeting.repeat = Repeat::Weekly;
    meeting.reminder = {agenda::Reminder::Kind::Before, 15, agenda::Reminder::Unit::Minutes};
    meeting.notes = QStringLiteral("三楼");
    const agenda::Event weekly = entered(meeting, "w");
    // A new timed event is in the viewer's zone by name, so it keeps its instant elsewhere.
    EXPECT_EQ(weekly.details.start, (agenda::DateTime{dayNumberOf(QDate(2024, 2, 14)), 14 * 60, 0,
                                                      agenda::DateTime::Kind::Zoned, "Asia/Shanghai"}));
    // Times are kept as minutes from midnight: 15:30 is 930.
    EXPECT_EQ(weekly.details.end.minute, 15 * 60 + 30);
    EXPECT_EQ(weekly.recurrence.frequency, agenda::Frequency::Weekly);
    EXPECT_EQ(EventForm::fieldsOf(weekly), meeting);
    EXPECT_EQ(EventForm::eventOf(EventForm::fieldsOf(weekly), weekly), weekly);
}

// A meeting read from a file is shown on the viewer's clock and stays in the zone it was
// written in; what the form changes is changed there.
TEST(EventFormTest, aTimeFromAFileStaysInItsZone) {
    agenda::Event imported;
    imported.uid = "ny";
    imported.details.title = "Sync";
    imported.details.allDay = false;
    const int64_t day = dayNumberOf(QDate(2024, 3, 11));
    // New York is four hours behind UTC on this day, its summer time having begun on 10 March, so
    // 20:00:30 there is 08:00:30 on the 12th in Beijing. The form shows hours and minutes only;
    // the 30 seconds must still be there after an unchanged save.
    imported.details.start = {day, 20 * 60, 30, agenda::DateTime::Kind::Zoned, "America/New_York"};
    imported.details.end = {day, 21 * 60, 0, agenda::DateTime::Kind::Zoned, "America/New_York"};
    EventForm::Fields fields = EventForm::fieldsOf(imported);
    EXPECT_EQ(fields.gregorian, QDate(2024, 3, 12));  // 08:00 in Beijing
    EXPECT_EQ(fields.start, QTime(8, 0));
    EXPECT_EQ(fields.end, QTime(9, 0));
    EXPECT_EQ(EventForm::eventOf(fields, imported), imported);
    // 09:30 in Beijing is written back as 21:30 on the 11th in New York. The start was not
    // touched, so it keeps its seconds.
    fields.end = QTime(9, 30);
    const agenda::Event longer = EventForm::eventOf(fields, imported);
    EXPECT_EQ(longer.details.start, imported.details.start);
    EXPECT_EQ(longer.details.end,
              (agenda::DateTime{day, 21 * 60 + 30, 0, agenda::DateTime::Kind::Zoned, "America/New_York"}));
}

TEST(EventFormTest, whatTheFormDoesNotShowIsKept) {
    agenda::Event imported;
    imported.uid = "i";
    imported.details.title = "Standup";
    imported.details.allDay = false;
    imported.details.start = {dayNumberOf(QDate(2024, 2, 12)), 9 * 60};
    imported.details.end = {imported.details.start.day, 9 * 60 + 15};
    imported.details.keptLines = {"ATTENDEE:mailto:a@example.org"};
    imported.recurrence.kind = agenda::Recurrence::Kind::Gregorian;
    imported.recurrence.frequency = agenda::Frequency::Weekly;
    // The rule names three weekdays, and the exclusion seven days later is a Monday like the
    // start. Changing the title must not cut the rule down to a plain weekly one or bring the
    // excluded meeting back.
    imported.recurrence.text = "FREQ=WEEKLY;BYDAY=MO,WE,FR";
    imported.excluded = {{imported.details.start.day + 7, 9 * 60}};
    EventForm::Fields fields = EventForm::fieldsOf(imported);
    fields.title = QStringLiteral("站会");
    const agenda::Event edited = EventForm::eventOf(fields, imported);
    EXPECT_EQ(edited.details.title, "站会");
    EXPECT_EQ(edited.recurrence, imported.recurrence);
    EXPECT_EQ(edited.excluded, imported.excluded);
    EXPECT_EQ(edited.details.keptLines, imported.details.keptLines);
    // Here the repeat itself is changed, so the imported rule must give way.
    fields.repeat = Repeat::None;
    EXPECT_EQ(EventForm::eventOf(fields, imported).recurrence.kind, agenda::Recurrence::Kind::None);
}

TEST(EventFormTest, problemsAreNamed) {
    struct Case {
        void (*change)(EventForm::Fields&);
        QString problem;
    };
    // The first case changes nothing and shows that the starting form is valid, so each later
    // message comes from its own change. The bounds are strict: an end equal to the start is
    // refused, and so is a reminder of 0 hours.
    const Case cases[] = {
        {[](EventForm::Fields&) {}, QString()},
        {[](EventForm::Fields& f) { f.title = QStringLiteral("  "); },
         QStringLiteral("请填写标题。")},
        // lunar 2024 has no leap month, and its 四月 has 29 days
        {[](EventForm::Fields& f) { f.lunarLeap = true; },
         QStringLiteral("农历2024年没有这一天。")},
        {[](EventForm::Fields& f) { f.lunarMonth = 4, f.lunarDay = 30; },
         QStringLiteral("农历2024年没有这一天。")},
        {[](EventForm::Fields& f) {
             f.allDay = false, f.start = QTime(10, 0), f.end = QTime(10, 0);
         },
         QStringLiteral("结束时间须晚于开始时间。")},
        {[](EventForm::Fields& f) {
             f.reminder = {agenda::Reminder::Kind::Before, 0, agenda::Reminder::Unit::Hours};
         },
         QStringLiteral("提醒的提前量至少为 1。")},
        {[](EventForm::Fields& f) { f.lunarDate = false, f.gregorian = QDate(1850, 1, 1); },
         QStringLiteral("农历重复只能用于农历1900—2100年之间的日期。")},
    };
    for (const Case& c : cases) {
        // A new form for each case, so changes do not add up. The changes to the lunar fields
        // leave the Gregorian date at the old 十五 of the eighth month; the complaint must therefore
        // come from the lunar fields. The last case switches lunarDate off, and there the
        // Gregorian date is the one judged.
        EventForm::Fields f = lunarYearly("t", 2024, 8, false, 15, Skip::Backward);
        c.change(f);
        EXPECT_EQ(EventForm::problemOf(f), c.problem) << c.problem.toStdString();
    }
}

} // namespace
