// The holiday arrangement in the day information, and the user's holiday file.
#include "holidays/Schedule.h"
#include "ui/info/DayInfo.h"
#include "ui/model/HolidaySource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <string>

namespace {

const QString kSep(35, QLatin1Char('='));

// The collections are empty, so differences between two texts for the same date can come only from
// the schedule.
QString compose(int y, int m, int d, const holidays::Schedule* schedule) {
    return composeDayInfo(y, m, d, TextCollections{}, schedule);
}

// The "假日安排：" lines, which must come straight after the lunar festival line.
QStringList afterFestivals(const QString& text) {
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // indexOf on the list compares whole lines, so only a line that is exactly this heading is
    // found.
    const qsizetype lunar = lines.indexOf(QStringLiteral("农历节日："));
    // This text stands in for the result when the heading is absent, so that even a test expecting
    // no lines fails.
    if (lunar < 0)
        return {QStringLiteral("<no 农历节日 line>")};
    QStringList found;
    // The line after the heading holds the festival names and is there even when it is blank, so
    // the arrangement lines start at lunar + 2. The loop stops at the first line without the
    // prefix.
    for (qsizetype i = lunar + 2; i < lines.size() && lines[i].startsWith(QStringLiteral("假日安排：")); ++i)
        found << lines[i];
    // The count runs over the whole text. If it exceeds the lines collected here, some stand
    // elsewhere, and the added marker makes the caller's comparison fail.
    if (text.count(QStringLiteral("假日安排：")) != found.size())
        found << QStringLiteral("<假日安排 lines elsewhere>");
    return found;
}

// A failed ASSERT leaves only this helper, not the test that called it. The file is flushed and
// closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What load() wrote to its problem log.
std::string readLog(FILE* log) {
    // The stream was last written to, so it has to be repositioned before it can be read from its
    // start.
    std::rewind(log);
    std::string text;
    char buffer[512];
    // One call reads at most 511 characters; a longer line arrives in pieces that are joined
    // unchanged.
    while (std::fgets(buffer, sizeof buffer, log))
        text += buffer;
    return text;
}

}  // namespace

TEST(DayInfoHolidays, ArrangementLineFollowsTheFestivals) {
    const holidays::Schedule schedule = holidays::Schedule::builtIn();
    struct Case {
        int y, m, d;
        QStringList lines;
    };
    const Case cases[] = {
        {2024, 2, 10, {QStringLiteral("假日安排：春节假期（休）")}},
        {2024, 2, 4, {QStringLiteral("假日安排：春节调休上班（班）")}},
        {2024, 10, 12, {QStringLiteral("假日安排：国庆节调休上班（班）")}},
        {2023, 12, 30, {QStringLiteral("假日安排：元旦节假期（休）")}},
        {2024, 3, 12, {}},  // an ordinary day
        {1999, 2, 16, {}},  // a year before the schedule (春节 1999); years after it are AYearNotYetKnownSaysSo's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        const QString text = compose(c.y, c.m, c.d, &schedule);
        EXPECT_EQ(afterFestivals(text), c.lines);
        // Apart from these lines the text is the one without a schedule.
        QString without = text;
        for (const QString& line : c.lines)
            without.remove(line + QStringLiteral("\r\n"));
        EXPECT_EQ(without, compose(c.y, c.m, c.d, nullptr));
    }
}

TEST(DayInfoHolidays, UserFileExtendsAndReportsItsBadLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("holidays.txt"));
    writeFile(path, QByteArrayLiteral("# next year's notice\n"
                                      "2027-02-30 休 春节\n"
                                      "2027-02-06 班 春节\n"
                                      "2027-02-07 放 春节\n"));
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    const HolidaySource source = HolidaySource::load(path, log);
    const std::string logged = readLog(log);
    // Closing a tmpfile() stream deletes it, so the log is read first.
    std::fclose(log);

    const std::string file = QDir::toNativeSeparators(path).toStdString();
    EXPECT_EQ(logged, file + ":2: 日期无效\n" + file + ":4: 标记不是“休”或“班”\n");
    EXPECT_EQ(source.schedule().lookup(2027, 2, 6).kind, holidays::DayKind::Work);
    EXPECT_EQ(source.schedule().lookup(2024, 2, 10).kind, holidays::DayKind::Off);  // built in

    EXPECT_EQ(afterFestivals(compose(2027, 2, 6, &source.schedule())),
              (QStringList{QStringLiteral("假日安排：春节调休上班（班）"),
                           QStringLiteral("假日安排：用户文件第 2 行有误（日期无效）"),
                           QStringLiteral("假日安排：用户文件第 4 行有误（标记不是“休”或“班”）")}));
    // On a 2027 day without an arrangement the two problem lines remain; on the 2026 day below
    // they are not shown.
    EXPECT_EQ(afterFestivals(compose(2027, 3, 1, &source.schedule())).size(), 2);
    EXPECT_EQ(afterFestivals(compose(2026, 3, 1, &source.schedule())), QStringList{});
}

TEST(DayInfoHolidays, MissingOddOrHugeFileStillLoads) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString huge = dir.filePath(QStringLiteral("huge.txt"));
    // The valid entry comes first, ahead of the size limit, so it can load although the file is
    // twice as large as allowed. Each junk line is a run of UTF-8 lead bytes without their
    // continuation bytes, so none of them can be read as an entry.
    QByteArray junk = QByteArrayLiteral("2027-10-01 休 国庆节\n");
    while (junk.size() < qsizetype(holidays::kMaxTextBytes) * 2)
        junk += QByteArray(4096, '\xC3') + '\n';
    writeFile(huge, junk);
    const QString fifo = dir.filePath(QStringLiteral("fifo.txt"));
#ifdef Q_OS_UNIX
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
#endif

    struct Case {
        QString path;
        // Tells whether the 2027 entry of the file is expected in the schedule; only the huge file
        // contains one.
        bool extended;
        std::string logged;  // a part of the log; empty: nothing logged
    };
    const std::string notAFile = "不是普通文件，未读取";
    const Case cases[] = {
        {dir.filePath(QStringLiteral("absent.txt")), false, ""},
        {dir.path(), false, notAFile},  // a directory
#ifdef Q_OS_UNIX
        {fifo, false, notAFile},  // a pipe, never opened: it would block the start
        {QStringLiteral("/dev/zero"), false, notAFile},  // a device, endless
#endif
        {huge, true, "文件超过 4 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        FILE* log = std::tmpfile();
        ASSERT_NE(log, nullptr);
        const HolidaySource source = HolidaySource::load(c.path, log);
        const std::string logged = readLog(log);
        std::fclose(log);
        // The built-in entries must be there whatever became of the user's file.
        EXPECT_EQ(source.schedule().lookup(2024, 2, 10).kind, holidays::DayKind::Off);
        EXPECT_EQ(source.schedule().covers(2027), c.extended);
        EXPECT_EQ(source.schedule().lookup(2027, 10, 1).kind,
                  c.extended ? holidays::DayKind::Off : holidays::DayKind::None);
        // A file that does not exist is not a problem: nothing is logged and the day's text has no
        // line about it.
        if (c.logged.empty()) {
            EXPECT_EQ(logged, "");
            EXPECT_EQ(afterFestivals(compose(2024, 3, 12, &source.schedule())), QStringList{});
        } else {
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        }
        if (c.logged == notAFile) {
            // Once, for the file as a whole, in the log and in every day's information.
            EXPECT_EQ(logged, QDir::toNativeSeparators(c.path).toStdString() + ": " + notAFile + "\n");
            EXPECT_EQ(afterFestivals(compose(2024, 3, 12, &source.schedule())),
                      QStringList{QStringLiteral("假日安排：用户文件有误（不是普通文件，未读取）")});
        }
        // 1 October 2027 is a holiday in this file, so the arrangement itself is the seventh line.
        if (c.extended) {
            // Six shown, at most: five problems and the count of the rest.
            EXPECT_EQ(afterFestivals(compose(2027, 10, 1, &source.schedule())).size(), 7);
        }
    }
}

// A year after the last arrangement known says so, and where to fetch it; a year known
// (built in or from the user's file) and a year before the notices say nothing of it.
TEST(DayInfoHolidays, AYearNotYetKnownSaysSo) {
    const holidays::Schedule builtIn = holidays::Schedule::builtIn();
    holidays::Schedule with2027 = holidays::Schedule::builtIn();
    with2027.overlay(holidays::Schedule::parse("2027-01-01 休 元旦节\n", "holidays.txt", nullptr));
    const QString line2027 = QStringLiteral("2027 年放假安排尚未收录：日历 → 更新节假日安排…");
    struct Case {
        int y, m, d;
        const holidays::Schedule* schedule;
        bool said;
    } cases[] = {
        {2027, 2, 6, &builtIn, true},   {2027, 12, 31, &builtIn, true}, {2026, 12, 31, &builtIn, false},
        {2027, 2, 6, &with2027, false}, {2028, 1, 1, &with2027, true},  {1950, 10, 1, &builtIn, false},
    };
    for (const Case& c : cases) {
        const QString text = compose(c.y, c.m, c.d, c.schedule);
        const QString line = QStringLiteral("%1 年放假安排尚未收录：日历 → 更新节假日安排…").arg(c.y);
        EXPECT_EQ(text.contains(line + QStringLiteral("\r\n")), c.said) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(text.count(QStringLiteral("尚未收录")), c.said ? 1 : 0) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_TRUE(compose(2027, 2, 6, &builtIn).contains(line2027));
}
