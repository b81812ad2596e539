#include "agenda/Expansion.h"
#include "agenda/store/EventStore.h"
#include "agenda_test_support.h"
#include "store_events.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <csignal>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

namespace {

agenda::Event eventWithUid(const std::string& uid, const std::string& title = "event") {
    agenda::Event event = allDayEvent(day(2024, 3, 1));
    event.uid = uid;
    event.details.title = title;
    return event;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Runs `body` in a child process as the user nobody, the way another user's program
// would meet the files; its exit status is the answer. Only root can become nobody.
int asNobody(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

}  // namespace

// A folder that is there but cannot be read is never taken for an empty agenda: the
// load says why, and holds no events.
TEST(EventStore, AFolderThatCannotBeReadIsAFailure) {
    QTemporaryDir dir;
    const QString base = dir.path();
    writeBytes(base + QStringLiteral("/plain-file"), "not a folder");
    struct Case {
        const char* what;
        QString folder;
        const char* reason;
    } cases[] = {
        {"a file in the folder's place", base + QStringLiteral("/plain-file"), "不是文件夹"},
        {"a file in a parent's place", base + QStringLiteral("/plain-file/agenda"), "无法读取日程文件夹"},
    };
    for (const Case& c : cases) {
        EventStore::Loaded loaded = EventStore(c.folder).load();
        EXPECT_TRUE(loaded.failure.contains(QString::fromUtf8(c.reason))) << c.what << ": " << loaded.failure.toStdString();
        EXPECT_TRUE(loaded.events.empty()) << c.what;
    }
    EXPECT_TRUE(EventStore(base + QStringLiteral("/not-yet")).load().failure.isEmpty()) << "a folder not made yet holds none";

    // Permissions that keep this user out: as root (CI), another user meets a folder of
    // root's; as any other user, a folder of mode 000.
    EventStore store(base + QStringLiteral("/agenda"));
    QString error;
    ASSERT_TRUE(store.save(eventWithUid("kept"), &error)) << error.toStdString();
    if (::geteuid() == 0) {
        ASSERT_TRUE(QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                    QFileDevice::ExeOther | QFileDevice::ReadOther));
        const int answer = asNobody([&] {
            EventStore::Loaded loaded = store.load();
            return loaded.failure.contains(QStringLiteral("无法读取日程文件夹")) && loaded.events.empty() ? 0 : 1;
        });
        EXPECT_EQ(answer, 0) << "as nobody, root's 0700 folder read as if empty";
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(store.directory()).constData(), 0), 0);
        EventStore::Loaded loaded = store.load();
        ::chmod(QFile::encodeName(store.directory()).constData(), 0700);
        EXPECT_TRUE(loaded.failure.contains(QStringLiteral("无法读取日程文件夹"))) << loaded.failure.toStdString();
        EXPECT_TRUE(loaded.events.empty());
    }
}

// Only regular files of the folder are read: never a device, a FIFO, a folder or what a
// link out of the folder points to, and nothing over the size a file may have. Each is
// named with its reason; the good file beside them loads.
TEST(EventStore, ReadsOnlyRegularFilesOfTheFolder) {
    QTemporaryDir dir, outside;
    EventStore store(dir.path());
    QString error;
    ASSERT_TRUE(store.save(eventWithUid("good"), &error)) << error.toStdString();
    const QString elsewhere = outside.filePath(QStringLiteral("elsewhere.ics"));
    ASSERT_TRUE(EventStore(outside.path()).save(eventWithUid("elsewhere"), &error));
    QFile::rename(EventStore(outside.path()).fileOf("elsewhere"), elsewhere);
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"zero.ics", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }, "指向日程文件夹之外"},
        {"fifo.ics", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }, "不是普通文件"},
        {"folder.ics", [](const QString& p) { return QDir().mkdir(p); }, "不是普通文件"},
        {"out.ics", [&](const QString& p) { return QFile::link(elsewhere, p); }, "指向日程文件夹之外"},
        {"dangling.ics", [](const QString& p) { return QFile::link(QStringLiteral("/nonexistent/x.ics"), p); }, "指向日程文件夹之外"},
        {"large.ics", [](const QString& p) {
             QFile file(p);
             return file.open(QIODevice::WriteOnly) && file.resize(EventStore::kMaxFileBytes + 1);
         }, "文件过大"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(c.make(dir.filePath(QString::fromLatin1(c.name)))) << c.name;

    const auto started = std::chrono::steady_clock::now();
    EventStore::Loaded loaded = store.load();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    ASSERT_TRUE(loaded.failure.isEmpty());
    ASSERT_EQ(loaded.events.size(), 1u);
    EXPECT_EQ(loaded.events.front().uid, "good");
    std::map<QString, QString> reasons;
    for (const EventStore::Unreadable& file : loaded.unreadable)
        reasons[QFileInfo(file.file).fileName()] = file.reason;
    EXPECT_EQ(reasons.size(), std::size(cases));
    for (const Case& c : cases)
        EXPECT_TRUE(reasons[QString::fromLatin1(c.name)].contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << reasons[QString::fromLatin1(c.name)].toStdString();
}

// Every UID has a file of its own: a UID stored under its digest and a UID that is that
// digest do not meet. A second file for a UID is named and left out, the file at the
// UID's own name read; saving and deleting the event take every copy away.
TEST(EventStore, OneFilePerUidWhateverTheUid) {
    QTemporaryDir dir;
    EventStore store(dir.path());
    const std::string spaced = "a b";
    const std::string digest =
        QCryptographicHash::hash(QByteArray::fromStdString(spaced), QCryptographicHash::Sha1).toHex().toStdString();
    QString error;
    ASSERT_TRUE(store.save(eventWithUid(spaced, "spaced"), &error));
    ASSERT_TRUE(store.save(eventWithUid(digest, "digest"), &error));
    EXPECT_NE(store.fileOf(spaced), store.fileOf(digest));
    EXPECT_EQ(store.load().events.size(), 2u);

    // Copies of "a b" under names sorting before and after its own file.
    const QByteArray own = bytesOf(store.fileOf(spaced));
    QByteArray older = own;
    older.replace("SUMMARY:spaced", "SUMMARY:older copy");
    writeBytes(dir.filePath(QStringLiteral("0-copy.ics")), older);
    writeBytes(dir.filePath(QStringLiteral("zz-copy.ics")), older);
    EventStore::Loaded loaded = store.load();
    ASSERT_EQ(loaded.events.size(), 2u);
    for (const agenda::Event& event : loaded.events) {
        if (event.uid == spaced) {
            EXPECT_EQ(event.details.title, "spaced") << "the file at the UID's own name is the one read";
        }
    }
    ASSERT_EQ(loaded.unreadable.size(), 2u);
    for (const EventStore::Unreadable& file : loaded.unreadable)
        EXPECT_TRUE(file.reason.contains(QStringLiteral("UID 相同"))) << file.reason.toStdString();

    ASSERT_TRUE(store.remove(spaced, &error)) << error.toStdString();
    loaded = store.load();
    ASSERT_EQ(loaded.events.size(), 1u) << "a deleted event came back from a copy";
    EXPECT_EQ(loaded.events.front().uid, digest);
    EXPECT_TRUE(loaded.unreadable.empty());

    // A lone copy at another name: saving the event leaves one file, at its own name.
    writeBytes(dir.filePath(QStringLiteral("other-name.ics")), older);
    ASSERT_EQ(store.load().events.size(), 2u);
    ASSERT_TRUE(store.save(eventWithUid(spaced, "edited"), &error));
    loaded = store.load();
    EXPECT_TRUE(loaded.unreadable.empty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other-name.ics"))));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.ics")}, QDir::Files).size(), 2);
}

// Files only the user can read, in a folder only the user can enter: made so, and made
// so again when found open to others. A link at an event's name is replaced, never
// written through.
TEST(EventStore, FilesArePrivateAndSavesNeverFollowALink) {
    QTemporaryDir dir, outside;
    EventStore store(dir.path() + QStringLiteral("/agenda"));
    QString error;
    const mode_t before = ::umask(022);
    ASSERT_TRUE(store.save(eventWithUid("one"), &error)) << error.toStdString();
    EXPECT_EQ(modeOf(store.directory()), 0700u);
    EXPECT_EQ(modeOf(store.fileOf("one")), 0600u);

    ASSERT_EQ(::chmod(QFile::encodeName(store.directory()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(store.fileOf("one")).constData(), 0644), 0);
    store.load();
    EXPECT_EQ(modeOf(store.directory()), 0700u);
    EXPECT_EQ(modeOf(store.fileOf("one")), 0600u);

    const QString target = outside.filePath(QStringLiteral("someone-elses.txt"));
    writeBytes(target, "untouched");
    ASSERT_TRUE(QFile::link(target, store.fileOf("linked")));
    ASSERT_TRUE(store.save(eventWithUid("linked"), &error)) << error.toStdString();
    ::umask(before);
    EXPECT_EQ(bytesOf(target), "untouched");
    EXPECT_FALSE(QFileInfo(store.fileOf("linked")).isSymLink());
    EXPECT_EQ(modeOf(store.fileOf("linked")), 0600u);
    EXPECT_EQ(store.load().events.size(), 2u);
}

// A save reads its text back first: an event that would not read back as itself, or is
// larger than a load reads, is refused with the reason, and its old file stays.
TEST(EventStore, NeverWritesWhatItCouldNotReadBack) {
    QTemporaryDir dir;
    EventStore store(dir.path());
    QString error;
    ASSERT_TRUE(store.save(eventWithUid("e", "old"), &error));
    const QByteArray old = bytesOf(store.fileOf("e"));
    struct Case {
        const char* what;
        std::function<void(agenda::Event&)> change;
        const char* reason;
    } cases[] = {
        {"3.9 MB of notes", [](agenda::Event& e) { e.details.notes = std::string(3900 * 1024, 'x'); }, "备注过长"},
        // Under the cap, but escaped to twice that: libical leaves it out of what it writes.
        {"notes escaped beyond a line", [](agenda::Event& e) { e.details.notes = std::string(900 * 1024, ','); }, "读回后备注不同"},
        {"3.9 MB in other lines", [](agenda::Event& e) {
             e.details.keptLines.assign(5, "X-FILLER:" + std::string(800 * 1024, 'x'));
         }, "日程过大"},
        {"a component left open", [](agenda::Event& e) { e.details.keptLines = {"BEGIN:VALARM", "ACTION:DISPLAY"}; }, "无法读回"},
        {"a nameless END in a kept alarm", [](agenda::Event& e) {
             e.details.keptLines = {"BEGIN:VALARM", "END:", "TRIGGER:-PT5M", "END:VALARM"};
         }, "无法读回"},
        {"a line the reader takes for another property", [](agenda::Event& e) { e.details.keptLines = {"SUMMARY:another"}; }, "读回后标题不同"},
    };
    for (const Case& c : cases) {
        agenda::Event event = eventWithUid("e", "new");
        c.change(event);
        error.clear();
        EXPECT_FALSE(store.save(event, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(bytesOf(store.fileOf("e")), old) << c.what;
    }
}
