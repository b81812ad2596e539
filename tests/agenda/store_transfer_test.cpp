// Import into the store: what an import reports saved is what the store reads back, the
// report says what happened once, hostile files are refused quickly with their line, and
// GB18030 text is read as such.
#include "agenda/Ical.h"
#include "agenda/store/EventStore.h"
#include "agenda/store/Transfer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

QByteArray calendarOf(const QByteArray& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

QByteArray eventOf(const QByteArray& uid, const QByteArray& lines) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240301\r\n" + lines +
           "END:VEVENT\r\n";
}

// `size` bytes of text folded into physical lines of 75 octets, as RFC 5545 folds.
QByteArray folded(int size) {
    QByteArray text = QByteArray(60, 'x');
    for (int done = 60; done < size; done += 74)
        text += "\r\n " + QByteArray(74, 'x');
    return text;
}

std::map<std::string, agenda::Event> storedEvents(const EventStore& store) {
    std::map<std::string, agenda::Event> byUid;
    EventStore::Loaded loaded = store.load();
    EXPECT_TRUE(loaded.unreadable.empty()) << loaded.unreadable.front().reason.toStdString();
    for (agenda::Event& event : loaded.events)
        byUid[event.uid] = std::move(event);
    return byUid;
}

}  // namespace

// Each file names the fault the issue found: what the import says it saved, the store
// reads back as the same events, with the texts as they were written.
TEST(Import, WhatIsReportedSavedReadsBack) {
    struct Case {
        const char* what;
        QByteArray text;
        std::map<std::string, std::string> titles;  // what loads, UID -> title
        std::map<std::string, std::string> notes;
        const char* problem;                         // in the report, "" for none
    } cases[] = {
        {"an END: line inside an alarm",
         calendarOf(eventOf("alarm", "SUMMARY:alarm\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:\r\n"
                                     "TRIGGER:-PT5M\r\nEND:VALARM\r\n") +
                    eventOf("fine", "SUMMARY:fine\r\n")),
         {{"fine", "fine"}}, {}, ":11: BEGIN 或 END 没有组件名"},
        {"unknown escapes kept as text",
         calendarOf(eventOf("p", "SUMMARY:\\p\r\nDESCRIPTION:C:\\path\\to\\file\\, and\\nnext\\\\\r\n")),
         {{"p", "\\p"}}, {{"p", "C:\\path\\to\\file, and\nnext\\"}}, ""},
        {"an empty title", calendarOf(eventOf("empty", "SUMMARY:\r\n")), {{"empty", ""}}, {}, ""},
        {"a timed occurrence moved to a whole day",
         calendarOf("BEGIN:VEVENT\r\nUID:m\r\nDTSTART:20240304T090000\r\nDTEND:20240304T100000\r\n"
                    "RRULE:FREQ=WEEKLY\r\nSUMMARY:weekly\r\nEND:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID:20240311T090000\r\n"
                    "DTSTART;VALUE=DATE:20240312\r\nSUMMARY:moved\r\nEND:VEVENT\r\n"),
         {{"m", "weekly"}}, {}, ""},
        // Days given times, as careless writers do: each is taken as that day, as it will be
        // written, so the stored event reads back as itself.
        {"an all-day event ending at a time", calendarOf(eventOf("end", "SUMMARY:end\r\nDTEND:20240303T120000\r\n")),
         {{"end", "end"}}, {}, ""},
        {"an all-day event excluding a time",
         calendarOf(eventOf("ex", "SUMMARY:ex\r\nRRULE:FREQ=DAILY\r\nEXDATE:20240303T100000\r\n")),
         {{"ex", "ex"}}, {}, ""},
        {"a moved occurrence with rules of its own",
         calendarOf("BEGIN:VEVENT\r\nUID:r\r\nDTSTART:20240304T090000\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:weekly\r\n"
                    "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:r\r\nRECURRENCE-ID:20240311T090000\r\n"
                    "DTSTART:20240312T090000\r\nRRULE:FREQ=DAILY\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:moved\r\nEND:VEVENT\r\n"),
         {{"r", "weekly"}}, {}, ""},
        {"an occurrence without its event, with a rule",
         calendarOf("BEGIN:VEVENT\r\nUID:o\r\nRECURRENCE-ID:20240311T090000\r\nDTSTART:20240312T090000\r\n"
                    "RRULE:FREQ=WEEKLY\r\nRRULE:FREQ=DAILY\r\nSUMMARY:orphan\r\nEND:VEVENT\r\n"),
         {{"o", "orphan"}}, {}, ""},
        {"a 3.9 MB description",
         calendarOf(eventOf("big", "SUMMARY:big\r\nDESCRIPTION:" + QByteArray(3900 * 1024, 'x') + "\r\n") +
                    eventOf("small", "SUMMARY:small\r\n")),
         {{"small", "small"}}, {}, ":9: 这一行过长"},
        {"a 3.9 MB description folded",
         calendarOf(eventOf("folded", "SUMMARY:folded\r\nDESCRIPTION:" + folded(3900 * 1024) + "\r\n")),
         {}, {}, ":9: 这一行过长"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        EventStore store(dir.path());
        const auto started = std::chrono::steady_clock::now();
        TransferReport report = importCalendarBytes(c.text, QStringLiteral("in.ics"), store);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.what;
        const QString problems = report.problems.join(u'\n');
        if (*c.problem) {
            EXPECT_TRUE(problems.contains(QString::fromUtf8(c.problem))) << c.what << ": " << problems.toStdString();
        } else {
            EXPECT_TRUE(report.problems.isEmpty()) << c.what << ": " << problems.toStdString();
        }
        EXPECT_EQ(report.status, *c.problem ? 1 : 0) << c.what;

        std::map<std::string, agenda::Event> stored = storedEvents(store);
        EXPECT_EQ(stored.size(), report.saved.size()) << c.what;
        std::map<std::string, std::string> titles, notes;
        for (const auto& [uid, event] : stored) {
            titles[uid] = event.details.title;
            if (!event.details.notes.empty())
                notes[uid] = event.details.notes;
        }
        EXPECT_EQ(titles, c.titles) << c.what;
        EXPECT_EQ(notes, c.notes) << c.what;
        if (!c.titles.empty()) {
            EXPECT_EQ(report.summary, QStringLiteral("已导入 %1 个日程（in.ics）").arg(c.titles.size())) << c.what;
        }
    }
}

// The report says what happened once: nothing imported has no "imported 0" beside the
// reason, and a count of what was left out only stands beside what was imported.
TEST(Import, TheReportSaysWhatHappenedOnce) {
    struct Case {
        const char* what;
        QByteArray text;
        QString summary;
        QStringList problems;
        int status;
    } cases[] = {
        {"an empty file", "", {}, {QStringLiteral("in.ics 是空文件，没有日程")}, 1},
        {"blank lines only", "\r\n \r\n", {}, {QStringLiteral("in.ics 是空文件，没有日程")}, 1},
        {"not a calendar", "hello\r\n", {}, {QStringLiteral("in.ics:1: 不是 iCalendar 日历（没有 BEGIN:VCALENDAR）")}, 1},
        {"a calendar without events", calendarOf(""), QStringLiteral("已导入 0 个日程（in.ics）"), {}, 0},
        {"one good, one broken",
         calendarOf(eventOf("good", "SUMMARY:good\r\n") + eventOf("bad", "DTSTART:2024x\r\n")),
         QStringLiteral("已导入 1 个日程（in.ics）"),
         {QStringLiteral("in.ics:14: 无法读出开始时间（DTSTART）"), QStringLiteral("1 处无法读出，未导入")}, 1},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        TransferReport report = importCalendarBytes(c.text, QStringLiteral("in.ics"), EventStore(dir.path()));
        EXPECT_EQ(report.summary, c.summary) << c.what;
        EXPECT_EQ(report.problems, c.problems) << c.what << ": " << report.problems.join(u'|').toStdString();
        EXPECT_EQ(report.status, c.status) << c.what;
    }
}

// Text that is not UTF-8 but reads cleanly as GB18030 is read as GB18030 and the report
// says so; UTF-8 with a fault, and Latin-1, are not taken for it.
TEST(Import, Gb18030TextIsReadAsSuch) {
    const QString title = QStringLiteral("春节聚会，带上𠀀");  // 𠀀 is beyond GBK: four bytes in GB18030
    QStringEncoder toGb18030("GB18030");
    ASSERT_TRUE(toGb18030.isValid());
    const QByteArray gb = calendarOf(eventOf("gb", "SUMMARY:" + QByteArray(toGb18030(title)) + "\r\n"));
    QTemporaryDir dir;
    EventStore store(dir.path());
    TransferReport report = importCalendarBytes(gb, QStringLiteral("old.ics"), store);
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join(u'\n').toStdString();
    EXPECT_EQ(report.summary, QStringLiteral("已导入 1 个日程（old.ics，文件不是 UTF-8，已按 GB18030 编码读入）"));
    ASSERT_EQ(storedEvents(store).count("gb"), 1u);
    EXPECT_EQ(QString::fromStdString(storedEvents(store)["gb"].details.title), title);

    struct Case {
        const char* what;
        QByteArray text;
    } refused[] = {
        // Long UTF-8 Chinese with one stray byte: as GB18030 it would decode to other characters.
        {"UTF-8 with a stray byte", calendarOf(eventOf("u", "SUMMARY:" + QStringLiteral("春节聚会春节聚会").toUtf8() +
                                                              "\xA1" + QStringLiteral("春节聚会").toUtf8() + "\r\n"))},
        {"Latin-1", calendarOf(eventOf("l", "SUMMARY:caf\xE9 cr\xE8me\r\n"))},
    };
    for (const Case& c : refused) {
        QTemporaryDir other;
        TransferReport r = importCalendarBytes(c.text, QStringLiteral("in.ics"), EventStore(other.path()));
        EXPECT_TRUE(r.saved.empty()) << c.what;
        EXPECT_TRUE(r.problems.join(u'\n').contains(QStringLiteral("in.ics:8: 不是 UTF-8 文本"))) << c.what << ": "
                                                                                               << r.problems.join(u'\n').toStdString();
    }
}

// What is not a regular file, or larger than an import takes, is refused at once.
TEST(Import, RefusesDevicesFifosAndWhatIsTooLarge) {
    QTemporaryDir dir;
    EventStore store(dir.path() + QStringLiteral("/agenda"));
    const QString fifo = dir.filePath(QStringLiteral("pipe.ics"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = dir.filePath(QStringLiteral("large.ics"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(kMaxImportBytes + 1));
    }
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo, dir.path(), large}) {
        const auto started = std::chrono::steady_clock::now();
        TransferReport report = importCalendar(path, store);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << path.toStdString();
        EXPECT_EQ(report.status, 2) << path.toStdString();
        EXPECT_TRUE(report.summary.isEmpty());
        ASSERT_EQ(report.problems.size(), 1);
        EXPECT_TRUE(report.problems.front().startsWith(QStringLiteral("无法读取 %1：").arg(path)))
            << report.problems.front().toStdString();
    }
    EXPECT_TRUE(importCalendar(large, store).problems.front().contains(QStringLiteral("文件过大")));
    TransferReport bytes = importCalendarBytes(QByteArray(kMaxImportBytes + 1, ' '), QStringLiteral("标准输入"), store);
    EXPECT_EQ(bytes.status, 2);
    EXPECT_TRUE(bytes.problems.join(u'\n').contains(QStringLiteral("标准输入 过大"))) << bytes.problems.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(store.directory())) << "nothing was written";
}

// The exports of other programs in the fixtures import whole: the read-back check refuses
// none of their events (writing words the rule, the alarm and the order of kept parts its
// own way), and the store then holds each once.
TEST(Import, OtherProgramsExportsReadBackWhole) {
    for (const char* name : {"apple.ics", "google.ics", "thunderbird.ics", "rfc5545.ics", "rfc7529.ics"}) {
        QFile file(QStringLiteral(CALENDAR_TEST_DATA "/agenda/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray text = file.readAll();
        const agenda::Reading reading = agenda::readCalendar(std::string_view(text.constData(), size_t(text.size())));
        QTemporaryDir dir;
        EventStore store(dir.path());
        TransferReport report = importCalendarBytes(text, QString::fromLatin1(name), store);
        for (const QString& problem : report.problems)
            EXPECT_FALSE(problem.contains(QStringLiteral("无法保存"))) << name << ": " << problem.toStdString();
        EXPECT_EQ(report.saved.size(), reading.events.size()) << name;
        EXPECT_EQ(storedEvents(store).size(), reading.events.size()) << name;
    }
}
