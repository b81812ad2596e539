// The running window's agenda follows its folder: files written, rewritten, removed and
// renamed by other programs reach the book within a second, a burst of them in one or two
// loads, a folder made after the start is found, and the book's own saves load nothing again.
#include "ui/model/AgendaBook.h"
#include "ui/model/AgendaFolderWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Builds a whole calendar holding one all-day event on 2024-02-14, so two files differ only by uid
// and title. Both values go in through a single arg call, which replaces %1 and %2 in one pass, so
// a percent sign inside a uid is not taken for a placeholder.
QByteArray eventFile(const QString& uid, const QString& title) {
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//another program//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:20240101T000000Z\r\n"
                          "DTSTART;VALUE=DATE:20240214\r\nSUMMARY:%2\r\nEND:VEVENT\r\n"
                          "END:VCALENDAR\r\n")
        .arg(uid, title)
        .toUtf8();
}

// As another program writes: straight into the file, no temporary name.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as failure too. The file closes when the function returns, so a caller
    // that renames or loads next finds all the bytes there.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Sorted because the tests care which events are loaded, not in what order. The sort goes by code
// unit, so expected lists must be written that way: 乙 (U+4E59) before 入 (U+5165) before 改 (U+6539)
// before 甲 (U+7532).
QStringList titlesOf(const AgendaBook& book) {
    QStringList titles;
    for (const agenda::Event& event : book.events())
        titles << QString::fromStdString(event.details.title);
    titles.sort();
    return titles;
}

// A book and its watch wired as the main window wires them, with the loads counted.
struct Followed {
    explicit Followed(const QString& folder)
        : book(folder), watch(folder), loads(&watch, &AgendaFolderWatch::changedOutside) {
        // The two connections form the loop under test: an outside change makes the book reload,
        // and a save by the book tells the watch which write to disregard.
        QObject::connect(&watch, &AgendaFolderWatch::changedOutside, &book, &AgendaBook::reload);
        QObject::connect(&book, &AgendaBook::stored, &watch, &AgendaFolderWatch::markWritten);
        // The watch starts before the first load, so a change landing between the two is not left
        // unnoticed. That first load is called directly and so does not count in loads.
        watch.start();
        book.reload();
    }
    // Declaration order matters: loads listens to watch, so watch must be built first. Destruction
    // runs the other way, so the watch is gone before the book it signals.
    AgendaBook book;
    AgendaFolderWatch watch;
    QSignalSpy loads;
};

// Nothing more is told once a burst is over.
constexpr int kSettleMs = AgendaFolderWatch::kLongestWaitMs + 400;

} // namespace

class AgendaFolderWatchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // One level below the temporary directory, so a test can delete the folder itself or keep
    // files beside it, out of the watch's sight.
    QString folder_;

    QString file(const QString& name) const { return folder_ + u'/' + name; }

private slots:
    // Qt Test calls this before every test function and every data row, so each begins with a
    // fresh folder holding only a.ics, titled 甲. Assigning dir_ deletes the previous row's
    // directory.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        folder_ = dir_->path() + QStringLiteral("/agenda");
        QVERIFY(QDir().mkpath(folder_));
        QVERIFY(writeFile(file(QStringLiteral("a.ics")),
                          eventFile(QStringLiteral("a"), QStringLiteral("甲"))));
    }

    void anotherProgramsChangeIsLoadedWithinASecond_data() {
        QTest::addColumn<std::function<bool(const QString&)>>("change");
        QTest::addColumn<QStringList>("titles");
        const QStringList both{QStringLiteral("乙"), QStringLiteral("甲")};
        // The lambda is wrapped explicitly because the value streamed into a row must have exactly
        // the column's type.
        QTest::newRow("a new file") << std::function([](const QString& folder) {
            return writeFile(folder + QStringLiteral("/b.ics"),
                             eventFile(QStringLiteral("b"), QStringLiteral("乙")));
        }) << both;
        // No folder entry changes: only the file's own watch sees this.
        QTest::newRow("a file rewritten in place") << std::function([](const QString& folder) {
            return writeFile(folder + QStringLiteral("/a.ics"),
                             eventFile(QStringLiteral("a"), QStringLiteral("丙")));
        }) << QStringList{QStringLiteral("丙")};
        QTest::newRow("a file removed") << std::function([](const QString& folder) {
            return QFile::remove(folder + QStringLiteral("/a.ics"));
        }) << QStringList{};
        QTest::newRow("renamed to a name that is no event file")
            << std::function([](const QString& folder) {
                   return QFile::rename(folder + QStringLiteral("/a.ics"),
                                        folder + QStringLiteral("/a.ics.bak"));
               })
            << QStringList{};
        // How khal and vdirsyncer write: a temporary name, then renamed into place.
        QTest::newRow("renamed into place over the old file")
            << std::function([](const QString& folder) {
                   const QString temporary = folder + QStringLiteral("/.a.ics.tmp");
                   // std::rename is used since QFile::rename refuses a target that exists, while a
                   // POSIX rename replaces it in one step. The && keeps the rename from running
                   // after a failed write.
                   return writeFile(temporary,
                                    eventFile(QStringLiteral("a"), QStringLiteral("丁"))) &&
                          std::rename(
                              QFile::encodeName(temporary).constData(),
                              QFile::encodeName(folder + QStringLiteral("/a.ics")).constData()) ==
                              0;
               })
            << QStringList{QStringLiteral("丁")};
    }

    void anotherProgramsChangeIsLoadedWithinASecond() {
        QFETCH(std::function<bool(const QString&)>, change);
        QFETCH(QStringList, titles);
        Followed followed(folder_);
        QCOMPARE(titlesOf(followed.book), QStringList{QStringLiteral("甲")});
        // Created after the first load, so only the change made below can satisfy the wait.
        QSignalSpy changed(&followed.book, &AgendaBook::changed);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(change(folder_));
        QVERIFY2(changed.wait(1000), "the book did not change within a second");
        qInfo("loaded %lld ms after the change", clock.elapsed());
        QCOMPARE(titlesOf(followed.book), titles);
        QTest::qWait(kSettleMs);
        // Checked only after settling: one outside change may raise several notices, such as
        // truncation and then writing, and they must still end in a single load.
        QCOMPARE(followed.loads.size(), 1);
    }

    void aBurstIsLoadedOnceOrTwice() {
        Followed followed(folder_);
        for (int i = 0; i < 100; ++i)
            QVERIFY(
                writeFile(file(QStringLiteral("burst-%1.ics").arg(i)),
                          eventFile(QStringLiteral("burst-%1").arg(i), QStringLiteral("批量"))));
        // The loop above never returns to the event loop, so all 100 writes are done before the
        // watch can handle a notice.
        QVERIFY(followed.loads.wait(1000));
        QTest::qWait(kSettleMs);
        QCOMPARE(followed.book.events().size(), size_t(101));
        QVERIFY2(followed.loads.size() <= 2,
                 qPrintable(QStringLiteral("%1 loads").arg(followed.loads.size())));
        // Once it is over, nothing runs until the next change.
        const QList<QTimer*> timers = followed.watch.findChildren<QTimer*>();
        // Without this the loop below would pass on an empty list and prove nothing.
        QVERIFY(!timers.isEmpty());
        for (const QTimer* timer : timers)
            QVERIFY(!timer->isActive());
    }

    // A burst that goes on is still told while it lasts, not only at its end.
    void aLongBurstIsToldWhileItLasts() {
        Followed followed(folder_);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; clock.elapsed() < 2000; ++i) {
            QVERIFY(writeFile(file(QStringLiteral("slow-%1.ics").arg(i)),
                              eventFile(QStringLiteral("slow-%1").arg(i), QStringLiteral("慢"))));
            QTest::qWait(50);
        }
        // Counted straight after the last write, with no settling, so a load told only at the end
        // of the burst cannot make up the number.
        QVERIFY2(followed.loads.size() >= 2,
                 qPrintable(QStringLiteral("%1 loads in 2 s").arg(followed.loads.size())));
    }

    void aFolderMadeAfterTheStartIsFollowed() {
        // Three levels are missing here, data, Calendar and agenda, so the watch has to cope with
        // absent parents as well as an absent folder.
        const QString later = dir_->path() + QStringLiteral("/data/Calendar/agenda");
        Followed followed(later);
        QVERIFY(followed.book.events().empty());
        QVERIFY(QDir().mkpath(later));
        QVERIFY(writeFile(later + QStringLiteral("/x.ics"),
                          eventFile(QStringLiteral("x"), QStringLiteral("后建"))));
        QSignalSpy changed(&followed.book, &AgendaBook::changed);
        // The second condition accepts a book that already holds the file even if no further
        // signal arrives.
        QVERIFY(changed.wait(1000) || !followed.book.events().empty());
        QCOMPARE(titlesOf(followed.book), QStringList{QStringLiteral("后建")});
        // And once it is there, its files are followed as any.
        QVERIFY(QFile::remove(later + QStringLiteral("/x.ics")));
        QVERIFY(changed.wait(1000));
        QVERIFY(followed.book.events().empty());
    }

    void aFolderRemovedAndMadeAgainIsFollowed() {
        Followed followed(folder_);
        QVERIFY(QDir(folder_).removeRecursively());
        QVERIFY(followed.loads.wait(1000));
        QVERIFY(followed.book.events().empty());
        // Lets the removal's notices run out, so the next wait is answered by the new folder and
        // not by a leftover.
        QTest::qWait(kSettleMs);
        QVERIFY(QDir().mkpath(folder_));
        QVERIFY(writeFile(file(QStringLiteral("b.ics")),
                          eventFile(QStringLiteral("b"), QStringLiteral("乙"))));
        QVERIFY(followed.loads.wait(1000));
        QCOMPARE(titlesOf(followed.book), QStringList{QStringLiteral("乙")});
    }

    // The book's own writes are already in it; another program's write just after one is not.
    void theBooksOwnSavesLoadNothingAgain() {
        Followed followed(folder_);
        agenda::Event event = followed.book.events().front();
        event.details.title = "改";
        QString error;
        QVERIFY2(followed.book.save(event, &error), qPrintable(error));
        // A new uid makes the second save a separate event. After "a" is removed, only "new" is
        // left, titled 改.
        event.uid = "new";
        QVERIFY2(followed.book.save(event, &error), qPrintable(error));
        QVERIFY2(followed.book.remove("a", &error), qPrintable(error));
        // Lies outside the watched folder, so writing it is not itself a change to follow.
        const QString calendar = dir_->filePath(QStringLiteral("two.ics"));
        QByteArray two = eventFile(QStringLiteral("i1"), QStringLiteral("入一"));
        // Puts the second VEVENT before the first calendar's end line. Both texts share the same
        // header, so the offset of BEGIN:VEVENT found in one fits the other; chopped then drops
        // the second footer.
        two.insert(two.indexOf("END:VCALENDAR"),
                   eventFile(QStringLiteral("i2"), QStringLiteral("入二"))
                       .sliced(two.indexOf("BEGIN:VEVENT"))
                       .chopped(QByteArrayLiteral("END:VCALENDAR\r\n").size()));
        QVERIFY(writeFile(calendar, two));
        QCOMPARE(followed.book.importFile(calendar).saved.size(), size_t(2));
        QTest::qWait(kSettleMs);
        QCOMPARE(followed.loads.size(), 0);
        // Three events: "new" and the imported i1 and i2.
        QCOMPARE(followed.book.events().size(), size_t(3));
        QVERIFY(writeFile(file(QStringLiteral("b.ics")),
                          eventFile(QStringLiteral("b"), QStringLiteral("乙"))));
        // Saved with no event loop turn after the outside write, so the watch meets both together.
        // Marking the book's own file must not hide b.ics.
        QVERIFY(followed.book.save(event, &error));
        QVERIFY(followed.loads.wait(1000));
        QCOMPARE(titlesOf(followed.book),
                 (QStringList{QStringLiteral("乙"), QStringLiteral("入一"), QStringLiteral("入二"),
                              QStringLiteral("改")}));
    }

    // A reload the book does anyway (after the sync) leaves nothing for the watch to tell.
    void aFolderMarkedSeenIsNotToldAgain() {
        Followed followed(folder_);
        QVERIFY(writeFile(file(QStringLiteral("b.ics")),
                          eventFile(QStringLiteral("b"), QStringLiteral("乙"))));
        // Marked before the reload: a write falling between the two calls is then at worst loaded
        // twice, whereas the reverse order could mark as seen something the book never read.
        followed.watch.markFolderSeen();
        followed.book.reload();
        QTest::qWait(kSettleMs);
        QCOMPARE(followed.loads.size(), 0);
        QCOMPARE(followed.book.events().size(), size_t(2));
    }
};

// Runs on a QCoreApplication, which supplies the event loop that the signals and timers need
// without a display.
QTEST_GUILESS_MAIN(AgendaFolderWatchTest)
#include "agenda_folder_watch_test.moc"
