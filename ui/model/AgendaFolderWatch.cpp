#include "ui/model/AgendaFolderWatch.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

AgendaFolderWatch::AgendaFolderWatch(QString directory, QObject* parent)
    : QObject(parent), directory_(QDir::cleanPath(QFileInfo(directory).absoluteFilePath())) {
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, &AgendaFolderWatch::settle);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &AgendaFolderWatch::noticed);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &AgendaFolderWatch::noticed);
}

void AgendaFolderWatch::start() {
    watchFolder();
    seen_ = listing();
}

namespace {

// The event files as the store reads them.
const QStringList kEventFiles{QStringLiteral("*.ics")};

QByteArray digestOf(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArrayLiteral("unreadable");
    return hash.result();
}

// The file's stamp, with its digest when it changed so lately that a change to come could
// leave the stamp as it is.
AgendaFolderWatch::Seen seenOf(const QFileInfo& info, qint64 nowMs) {
    constexpr QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    AgendaFolderWatch::Seen seen{info.size(),
                                 info.lastModified().toMSecsSinceEpoch(),
                                 info.metadataChangeTime().toMSecsSinceEpoch(),
                                 (info.permissions() & others) != 0,
                                 {}};
    if (nowMs - std::max(seen.modifiedMs, seen.metadataChangedMs) < AgendaFolderWatch::kRecentMs)
        seen.digest = digestOf(info.filePath());
    return seen;
}

// `now` against `was`; the store making a file private as it reads it (a change of its
// rights alone) is no change of the event.
bool sameStamp(const AgendaFolderWatch::Seen& now, const AgendaFolderWatch::Seen& was) {
    const bool madePrivate = was.othersMayRead && !now.othersMayRead;
    return now.size == was.size && now.modifiedMs == was.modifiedMs &&
           (now.metadataChangedMs == was.metadataChangedMs || madePrivate);
}

} // namespace

AgendaFolderWatch::Listing AgendaFolderWatch::listing() const {
    Listing listing;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QFileInfoList files =
        QDir(directory_).entryInfoList(kEventFiles, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files)
        listing.insert(info.fileName(), seenOf(info, now));
    return listing;
}

// The same files with the same stamps, and where a file was seen too lately for its stamp
// to tell, the same content.
bool AgendaFolderWatch::sameAsSeen(const Listing& now) const {
    if (now.size() != seen_.size())
        return false;
    for (auto at = now.cbegin(), was = seen_.cbegin(); at != now.cend(); ++at, ++was) {
        if (at.key() != was.key() || !sameStamp(at.value(), was.value()))
            return false;
        if (was.value().digest.isEmpty())
            continue;
        const QByteArray digest = at.value().digest.isEmpty()
                                      ? digestOf(directory_ + u'/' + at.key())
                                      : at.value().digest;
        if (digest != was.value().digest)
            return false;
    }
    return true;
}

void AgendaFolderWatch::markFolderSeen() {
    seen_ = listing();
}

void AgendaFolderWatch::markWritten(const QStringList& files) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QString& path : files) {
        const QFileInfo info(path);
        if (QDir::cleanPath(info.absolutePath()) != directory_)
            continue;
        if (info.exists())
            seen_.insert(info.fileName(), seenOf(info, now));
        else
            seen_.remove(info.fileName());
    }
}

// A burst is told kQuietMs after its last change, or once it has lasted kLongestWaitMs.
void AgendaFolderWatch::noticed() {
    if (!burst_.isValid())
        burst_.start();
    const qint64 waited = burst_.elapsed();
    quiet_.start(int(std::clamp<qint64>(kLongestWaitMs - waited, 0, kQuietMs)));
}

void AgendaFolderWatch::settle() {
    burst_.invalidate();
    watchFolder();
    Listing now = listing();
    if (sameAsSeen(now))
        return;
    seen_ = std::move(now);
    emit changedOutside();
}

// Watches the folder and each of its event files (a file written in place changes no
// folder entry); while the folder is missing, the nearest folder above it that exists.
// Files are watched before they are stamped, so no write falls between the two.
void AgendaFolderWatch::watchFolder() {
    const QStringList watched = watcher_.directories();
    QString target = directory_;
    while (!QFileInfo(target).isDir()) {
        const QString parent = QFileInfo(target).path();
        if (parent == target)
            break;
        target = parent;
    }
    for (const QString& folder : watched)
        if (folder != target)
            watcher_.removePath(folder);
    if (!watched.contains(target))
        watcher_.addPath(target);
    if (target != directory_) {
        if (!watcher_.files().isEmpty())
            watcher_.removePaths(watcher_.files());
        return;
    }
    const QDir dir(directory_);
    const QStringList names = dir.entryList(kEventFiles, QDir::Files, QDir::Name);
    const QStringList watchedFiles = watcher_.files();
    const QSet<QString> files(watchedFiles.begin(), watchedFiles.end());
    QStringList added;
    for (const QString& name : names) {
        QString path = dir.filePath(name);
        if (!files.contains(path) && !unwatchable_.contains(path))
            added << std::move(path);
    }
    // Past the system's limit of watches a file is not asked for again: its folder's
    // watch still sees it replaced, renamed or removed.
    if (!added.isEmpty())
        for (const QString& path : watcher_.addPaths(added))
            unwatchable_.insert(path);
}
