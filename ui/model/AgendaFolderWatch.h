// Tells when the agenda folder was changed by another program (the sync, `--import` from a
// terminal, khal, an editor): the folder and its event files are watched by the system's
// file notification, a burst of changes is told once, and a change the book has already
// seen (its own saves, a reload it did anyway) is not told at all. Nothing runs while
// nothing changes.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

class AgendaFolderWatch : public QObject {
    Q_OBJECT
public:
    // Nothing is watched until start().
    explicit AgendaFolderWatch(QString directory, QObject* parent = nullptr);

    // How long after a burst's last change it is told, and how long a burst that goes on
    // may hold it back.
    static constexpr int kQuietMs = 200;
    static constexpr int kLongestWaitMs = 800;

    // What the watch knows of one event file. A file's time has the file system's
    // granularity (a few milliseconds, or seconds), so a file changed within that time of
    // being seen keeps its stamp: for a file that recent its content's digest is kept too.
    struct Seen {
        qint64 size = 0;
        qint64 modifiedMs = 0;
        qint64 metadataChangedMs = 0;
        bool othersMayRead = false; // the group or others have rights to it
        QByteArray digest; // only for a file seen within kRecentMs of its last change
    };
    using Listing = QMap<QString, Seen>; // by file name
    static constexpr qint64 kRecentMs = 2000;

public slots:
    // Watches from now on; what the folder holds now counts as seen. A folder that does not
    // exist yet is watched for from the nearest folder above it that does.
    void start();
    // The folder as it is now is what the book is about to read.
    void markFolderSeen();
    // The book itself wrote or removed these files (full paths); nothing else is marked.
    void markWritten(const QStringList& files);

signals:
    // Another program changed the folder since the book last saw it.
    void changedOutside();

private:
    void noticed();
    void settle();
    void watchFolder();
    Listing listing() const;
    bool sameAsSeen(const Listing& now) const;

    QString directory_;
    QFileSystemWatcher watcher_;
    QTimer quiet_{this};
    QElapsedTimer burst_;
    Listing seen_;
    QSet<QString> unwatchable_;
};
