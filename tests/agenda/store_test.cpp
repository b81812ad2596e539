#include "agenda/Expansion.h"
#include "agenda/store/EventStore.h"
#include "agenda_test_support.h"
#include "store_events.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using namespace agenda_test;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

pid_t startSaver(const QString& dir, int count, bool once) {
    std::string path = AGENDA_STORE_SAVER, folder = dir.toStdString(), number = std::to_string(count);
    std::string onceFlag = "--once";
    char* argv[] = {path.data(), folder.data(), number.data(), once ? onceFlag.data() : nullptr, nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    return pid;
}

}  // namespace

TEST(EventStore, SavesAndLoadsEvents) {
    QTemporaryDir dir;
    EventStore store(dir.path() + QStringLiteral("/agenda"));  // made by the first save
    EXPECT_TRUE(store.load().events.empty());
    agenda::Event lunar = store_events::eventOf(1, 1);
    agenda::Event odd = allDayEvent(day(2024, 3, 1));
    odd.uid = "日程/../with slashes";  // no plain file name: a digest
    odd.details.allDay = false;
    odd.details.start = {day(2024, 3, 1), 9 * 60};
    odd.details.end = {day(2024, 3, 1), 10 * 60};
    odd.details.reminder = {agenda::Reminder::Kind::Before, 2, agenda::Reminder::Unit::Days};
    QString error;
    ASSERT_TRUE(store.save(lunar, &error)) << error.toStdString();
    ASSERT_TRUE(store.save(odd, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(store.fileOf(odd.uid)).dir() == QDir(store.directory()));
    EXPECT_EQ(QFileInfo(store.directory()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    EventStore::Loaded loaded = store.load();
    EXPECT_TRUE(loaded.unreadable.empty());
    std::map<std::string, agenda::Event> byUid;
    for (agenda::Event& e : loaded.events)
        byUid[e.uid] = e;
    ASSERT_EQ(byUid.size(), 2u);
    // As saved, but for what writing adds (the DTSTAMP it kept).
    agenda::Event back = byUid[lunar.uid];
    back.details.keptLines.clear();
    back.recurrence.text.clear();
    EXPECT_EQ(back, lunar);
    EXPECT_EQ(byUid[odd.uid].details.reminder, odd.details.reminder);

    ASSERT_TRUE(store.remove(odd.uid, &error));
    EXPECT_EQ(store.load().events.size(), 1u);
    EXPECT_TRUE(store.remove(odd.uid, &error));  // already gone
}

// A file that cannot be read is named with the reason and stays as it was, byte for
// byte, through loads and other saves; the others load.
TEST(EventStore, LeavesUnreadableFilesAlone) {
    QTemporaryDir dir;
    EventStore store(dir.path());
    QString error;
    ASSERT_TRUE(store.save(store_events::eventOf(0, 1), &error));
    const QByteArray broken = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:20241345T100000\r\n"
                              "END:VEVENT\r\nEND:VCALENDAR\r\n";
    const QByteArray binary("\x00\x01\xff\xfe garbage", 13);
    QString brokenPath = dir.filePath(QStringLiteral("broken.ics"));
    QString binaryPath = dir.filePath(QStringLiteral("binary.ics"));
    writeBytes(brokenPath, broken);
    writeBytes(binaryPath, binary);
    QDateTime brokenTime = QFileInfo(brokenPath).lastModified();

    EventStore::Loaded loaded = store.load();
    ASSERT_EQ(loaded.events.size(), 1u);
    ASSERT_EQ(loaded.unreadable.size(), 2u);
    EXPECT_EQ(loaded.unreadable[0].file, binaryPath);
    EXPECT_EQ(loaded.unreadable[1].file, brokenPath);
    EXPECT_TRUE(loaded.unreadable[1].reason.contains(QStringLiteral("第 4 行"))) << loaded.unreadable[1].reason.toStdString();
    ASSERT_TRUE(store.save(store_events::eventOf(0, 2), &error));
    store.load();
    EXPECT_EQ(bytesOf(brokenPath), broken);
    EXPECT_EQ(bytesOf(binaryPath), binary);
    EXPECT_EQ(QFileInfo(brokenPath).lastModified(), brokenTime);
}

// The sync takes an event's digest from the bytes it was read from or written as, never
// from the file read again, which an edit may have changed meanwhile: so the kept bytes
// must stay beside their own events when unreadable files are skipped, and the written
// bytes must be the file's.
TEST(EventStore, KeepsEachEventsBytesBesideIt) {
    QTemporaryDir dir;
    EventStore store(dir.path());
    QString error;
    std::map<std::string, QByteArray> written;
    for (int i : {1, 2, 3}) {
        agenda::Event event = store_events::eventOf(i, 1);
        ASSERT_TRUE(store.save(event, &error, &written[event.uid])) << error.toStdString();
        EXPECT_EQ(written[event.uid], bytesOf(store.fileOf(event.uid)));
    }
    // Sorted among them by name, so the files after it would shift if it were counted.
    writeBytes(dir.filePath(QStringLiteral("0-broken.ics")), "BEGIN:VCALENDAR\r\n");
    writeBytes(dir.filePath(QStringLiteral("zz-broken.ics")), "not a calendar");

    EXPECT_TRUE(store.load().files.empty());  // only when asked for
    EventStore::Loaded loaded = store.load(EventStore::Files::Keep);
    ASSERT_EQ(loaded.unreadable.size(), 2u);
    ASSERT_EQ(loaded.events.size(), 3u);
    ASSERT_EQ(loaded.files.size(), 3u);
    for (std::size_t i = 0; i < loaded.events.size(); ++i)
        EXPECT_EQ(loaded.files[i], written[loaded.events[i].uid]) << loaded.events[i].uid;
}

// A helper process saves the events in a loop and is killed with SIGKILL at random
// moments, hundreds of times: after each kill every event loads whole, at the version it
// had or a later one.
TEST(EventStore, EveryEventSurvivesKillsDuringSaves) {
    constexpr int kEvents = 4;
    constexpr int kKills = 300;
    QTemporaryDir dir;
    // One round from start to exit sets the scale of the pauses: kills fall from before
    // the first save to well into the second round, on a fast build or a slow one.
    auto started = std::chrono::steady_clock::now();
    pid_t first = startSaver(dir.path(), kEvents, true);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto round = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    EventStore store(dir.path());
    std::map<int, int> seen;  // event number -> version last seen
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int64_t> pause(0, 2 * round.count());
    int advanced = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        pid_t pid = startSaver(dir.path(), kEvents, false);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself";

        EventStore::Loaded loaded = store.load();
        ASSERT_TRUE(loaded.unreadable.empty())
            << "after kill " << kill << ": " << loaded.unreadable.front().file.toStdString() << " "
            << loaded.unreadable.front().reason.toStdString();
        ASSERT_EQ(loaded.events.size(), static_cast<std::size_t>(kEvents)) << "after kill " << kill;
        for (const agenda::Event& event : loaded.events) {
            std::optional<std::pair<int, int>> v = store_events::versionOf(event);
            ASSERT_TRUE(v) << event.details.title;
            ASSERT_EQ(event.details.notes, store_events::notesOf(v->first, v->second)) << "after kill " << kill;
            ASSERT_GE(v->second, seen[v->first]) << "event " << v->first << " went back";
            advanced += v->second > seen[v->first];
            seen[v->first] = v->second;
        }
    }
    // The kills fell while saves went on, not only before the saver got to its first one.
    EXPECT_GT(advanced, kKills / 4);
}
