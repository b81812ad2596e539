// The folder of event files.
#include "agenda/store/EventStore.h"

#include "agenda/Ical.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Larger than any real event; a bigger file is not read into memory.
constexpr qint64 kMaxFileBytes = 4 << 20;


QString reasonOf(const agenda::Reading& reading) {
    if (!reading.problems.empty()) {
        const agenda::Problem& problem = reading.problems.front();
        return QStringLiteral("第 %1 行：%2").arg(problem.line).arg(QString::fromStdString(problem.reason));
    }
    if (reading.events.empty())
        return QStringLiteral("文件中没有日程");
    return QStringLiteral("文件中有 %1 个日程，应为一个").arg(reading.events.size());
}

}  // namespace

bool syncDirectory(const QString& directory) {
#ifdef _WIN32
    (void)directory;
    return true;
#else
    int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#endif
}

EventStore::EventStore(QString directory) : directory_(std::move(directory)) {}

QString EventStore::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/agenda");
}

QString EventStore::fileOf(const std::string& uid) const {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._@-]{0,99}$"));
    QString name = QString::fromStdString(uid);
    if (!plain.match(name).hasMatch())
        name = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::fromStdString(uid), QCryptographicHash::Sha1).toHex());
    return directory_ + QLatin1Char('/') + name + QStringLiteral(".ics");
}

EventStore::Loaded EventStore::load(Files files) const {
    Loaded loaded;
    QDir dir(directory_);
    const QStringList names = dir.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QString path = dir.filePath(name);
        QFile file(path);
        if (file.size() > kMaxFileBytes) {
            loaded.unreadable.push_back({path, QStringLiteral("文件过大")});
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            loaded.unreadable.push_back({path, file.errorString()});
            continue;
        }
        QByteArray bytes = file.readAll();
        agenda::Reading reading = agenda::readCalendar(std::string_view(bytes.constData(), bytes.size()));
        if (!reading.problems.empty() || reading.events.size() != 1) {
            loaded.unreadable.push_back({path, reasonOf(reading)});
            continue;
        }
        loaded.events.push_back(std::move(reading.events.front()));
        if (files == Files::Keep)
            loaded.files.push_back(std::move(bytes));
    }
    return loaded;
}

bool EventStore::save(const agenda::Event& event, QString* error, QByteArray* written) const {
    if (!QDir(directory_).exists()) {
        // The user's own events: the folder is theirs alone.
        if (!QDir().mkpath(directory_) ||
            !QFile::setPermissions(directory_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            *error = QStringLiteral("无法建立文件夹 %1").arg(directory_);
            return false;
        }
    }
    std::string text = agenda::writeCalendar({event});
    QSaveFile file(fileOf(event.uid));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) !=
                                                  static_cast<qint64>(text.size()) ||
        !file.commit()) {
        *error = file.errorString();
        return false;
    }
    if (!syncDirectory(directory_)) {
        *error = QStringLiteral("无法写入文件夹 %1").arg(directory_);
        return false;
    }
    if (written)
        *written = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    return true;
}

bool EventStore::remove(const std::string& uid, QString* error) const {
    QFile file(fileOf(uid));
    if (!file.exists())
        return true;
    if (!file.remove()) {
        *error = file.errorString();
        return false;
    }
    return syncDirectory(directory_);
}
