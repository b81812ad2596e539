// The folder of event files.
#include "agenda/store/EventStore.h"

#include "agenda/Ical.h"
#include "agenda/store/ReadBack.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Meant for a reading that load has refused, that is, one with problems or without exactly one
// event. Only the first problem is told, and the last line is reached only with two events or
// more.
QString reasonOf(const agenda::Reading& reading) {
    if (!reading.problems.empty()) {
        const agenda::Problem& problem = reading.problems.front();
        return QStringLiteral("第 %1 行：%2").arg(problem.line).arg(QString::fromStdString(problem.reason));
    }
    if (reading.events.empty())
        return QStringLiteral("文件中没有日程");
    return QStringLiteral("文件中有 %1 个日程，应为一个").arg(reading.events.size());
}

// A name that could be a digest's: a UID of that form is digested too, so it never takes
// the file of another UID's digest.
bool looksLikeDigest(const QString& name) {
    static const QRegularExpression digest(QStringLiteral("^[0-9A-Fa-f]{40}$"));
    return digest.match(name).hasMatch();
}

struct Listing {
    QString failure;
    QStringList names;  // the *.ics files' names, sorted
};

bool isEventFile(const QString& name) {
    return !name.startsWith(QLatin1Char('.')) && name.endsWith(QStringLiteral(".ics"), Qt::CaseInsensitive);
}

// The folder's event files. A folder that is not there holds none; one that is there and
// cannot be read is a failure, never an empty folder. Found open to others, it is made
// the user's alone.
Listing listFolder(const QString& directory) {
    Listing listing;
#ifdef _WIN32
    QFileInfo info(directory);
    if (!info.exists())
        return listing;
    if (!info.isDir()) {
        listing.failure = QStringLiteral("日程文件夹 %1 不是文件夹").arg(directory);
        return listing;
    }
    listing.names = QDir(directory).entryList(QDir::Files | QDir::System, QDir::Name);
    std::erase_if(listing.names, [](const QString& name) { return !isEventFile(name); });
#else
    const QByteArray name = QFile::encodeName(directory);
    auto failed = [&](const QString& why) {
        listing.failure = QStringLiteral("无法读取日程文件夹 %1：%2").arg(directory, why);
        return listing;
    };
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT ? listing : failed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return failed(QStringLiteral("不是文件夹"));
    if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        (void)::chmod(name.constData(), 0700);
    DIR* dir = ::opendir(name.constData());
    if (!dir)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        QString file = QFile::decodeName(entry->d_name);
        if (isEventFile(file))
            listing.names << file;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        return failed(QString::fromLocal8Bit(std::strerror(error)));
    std::sort(listing.names.begin(), listing.names.end());
#endif
    return listing;
}

// How the file at `path` in `directory` may be read: itself, or a link to a file in the
// same folder; nothing (with the reason) for a link elsewhere.
std::optional<FileReading> readingOf(const QString& path, const QString& directory, QString* reason) {
    QFileInfo info(path);
    if (!info.isSymLink())
        return FileReading{false, true};
    const QString target = info.canonicalFilePath();
    if (target.isEmpty() || QFileInfo(target).absolutePath() != QFileInfo(directory).canonicalFilePath()) {
        *reason = QStringLiteral("是指向日程文件夹之外的链接，未读");
        return std::nullopt;
    }
    return FileReading{true, true};
}

// A title or notes longer than the reader takes in a line, in words for the user; empty
// when there is none.
QString overlongText(const agenda::Event& event) {
    auto check = [](const agenda::Details& details) -> QString {
        for (const auto& [text, name] : {std::pair{&details.title, "标题"}, std::pair{&details.notes, "备注"}})
            if (text->size() > agenda::kMaxLineBytes)
                return QStringLiteral("%1过长（%2，最多 %3），未保存")
                    .arg(QString::fromUtf8(name), sizeText(qint64(text->size())), sizeText(agenda::kMaxLineBytes));
        return {};
    };
    QString reason = check(event.details);
    for (const agenda::MovedOccurrence& moved : event.moved)
        if (reason.isEmpty())
            reason = check(moved.details);
    return reason;
}

// The UID of the one event in the file; none when it holds anything else.
std::optional<std::string> uidIn(const QString& path) {
    QString reason;
    std::optional<QByteArray> bytes =
        readRegularFile(path, EventStore::kMaxFileBytes, &reason, FileReading{false, false});
    if (!bytes)
        return std::nullopt;
    agenda::Reading reading = agenda::readCalendar(std::string_view(bytes->constData(), size_t(bytes->size())));
    if (!reading.problems.empty() || reading.events.size() != 1)
        return std::nullopt;
    return reading.events.front().uid;
}

}  // namespace

EventStore::EventStore(QString directory) : directory_(std::move(directory)) {}

QString EventStore::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/agenda");
}

QString EventStore::fileOf(const std::string& uid) const {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._@-]{0,99}$"));
    QString name = QString::fromStdString(uid);
    if (!plain.match(name).hasMatch() || looksLikeDigest(name))
        name = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::fromStdString(uid), QCryptographicHash::Sha1).toHex());
    return directory_ + QLatin1Char('/') + name + QStringLiteral(".ics");
}

EventStore::Loaded EventStore::load(Files files) const {
    Loaded loaded;
    elsewhere_.clear();
    Listing listing = listFolder(directory_);
    if (!listing.failure.isEmpty()) {
        loaded.failure = listing.failure;
        return loaded;
    }
    std::map<std::string, std::size_t> byUid;  // index into loaded.events
    std::vector<QString> paths;                // each event's file
    const QDir dir(directory_);
    for (const QString& name : listing.names) {
        QString path = dir.filePath(name);
        QString reason;
        std::optional<FileReading> how = readingOf(path, directory_, &reason);
        std::optional<QByteArray> bytes;
        if (how)
            bytes = readRegularFile(path, kMaxFileBytes, &reason, *how);
        if (!bytes) {
            loaded.unreadable.push_back({path, reason});
            continue;
        }
        agenda::Reading reading = agenda::readCalendar(std::string_view(bytes->constData(), bytes->size()));
        if (!reading.problems.empty() || reading.events.size() != 1) {
            loaded.unreadable.push_back({path, reasonOf(reading)});
            continue;
        }
        agenda::Event& event = reading.events.front();
        const bool canonical = path == fileOf(event.uid);
        if (!canonical)
            elsewhere_.emplace(event.uid, path);
        auto [at, first] = byUid.try_emplace(event.uid, loaded.events.size());
        if (!first) {
            // One event per UID: the file at its own name, else the first by name.
            const std::size_t i = at->second;
            QString kept = paths[i], left = path;
            if (canonical) {
                std::swap(kept, left);
                loaded.events[i] = std::move(event);
                paths[i] = kept;
                if (files == Files::Keep)
                    loaded.files[i] = std::move(*bytes);
            }
            loaded.unreadable.push_back({left, QStringLiteral("与 %1 的 UID 相同，只读入那一个").arg(kept)});
            continue;
        }
        loaded.events.push_back(std::move(event));
        paths.push_back(path);
        if (files == Files::Keep)
            loaded.files.push_back(std::move(*bytes));
    }
    return loaded;
}

bool EventStore::save(const agenda::Event& event, QString* error, QByteArray* written) const {
    // The user's own events: the folder is theirs alone.
    if (!makePrivateFolder(directory_, error))
        return false;
    if (QString reason = overlongText(event); !reason.isEmpty()) {
        *error = reason;
        return false;
    }
    std::string text = agenda::writeCalendar({event});
    if (qint64(text.size()) > kMaxFileBytes) {
        *error = QStringLiteral("日程过大（%1，一个日程最多 %2），未保存")
                     .arg(sizeText(qint64(text.size())), sizeText(kMaxFileBytes));
        return false;
    }
    // Read back as the next load will: a file it would refuse, or read as another event,
    // is never written.
    agenda::Reading back = agenda::readCalendar(text);
    if (!back.problems.empty() || back.events.size() != 1) {
        *error = QStringLiteral("写出的文件无法读回（%1），未保存").arg(reasonOf(back));
        return false;
    }
    if (std::string difference = agenda::differenceOnceWritten(event, back.events.front()); !difference.empty()) {
        *error = QStringLiteral("写出的文件读回后%1不同，未保存").arg(QString::fromStdString(difference));
        return false;
    }
    QByteArray bytes(text.data(), qsizetype(text.size()));
    if (!writePrivateFile(fileOf(event.uid), bytes, error))
        return false;
    QString ignored;  // a copy left behind is named by the next load
    removeOtherCopies(event.uid, &ignored);
    if (written)
        *written = std::move(bytes);
    return true;
}

bool EventStore::removeOtherCopies(const std::string& uid, QString* error) const {
    bool removed = true;
    auto [first, last] = elsewhere_.equal_range(uid);
    for (auto at = first; at != last; ++at) {
        // Only while it still holds this event: the file may have been replaced since.
        if (uidIn(at->second) != uid)
            continue;
        QFile file(at->second);
        if (!file.remove()) {
            *error = file.errorString();
            removed = false;
        }
    }
    elsewhere_.erase(first, last);
    return removed;
}

bool EventStore::remove(const std::string& uid, QString* error) const {
    const QString path = fileOf(uid);
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        QFile file(path);
        if (!file.remove()) {
            *error = file.errorString();
            return false;
        }
    }
    if (!removeOtherCopies(uid, error))
        return false;
    if (!syncDirectory(directory_)) {
        *error = QStringLiteral("无法写入文件夹 %1").arg(directory_);
        return false;
    }
    return true;
}
