/*
 * Writes a file whole by way of a temporary neighbour and a rename, and reads a regular file into
 * memory up to a size limit. On POSIX both sides work on file descriptors and errno, while Windows
 * goes through Qt's file classes. Failures come back as false or an empty optional with a message
 * for the user in `error`, which is dereferenced unchecked and so must not be null. The event
 * store makes the folder first, since writing does not create it. No state is kept between calls.
 */
#include "agenda/store/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Loops because write may take only part of the bytes or be interrupted by a signal; `done` marks
// where the next attempt resumes.
bool writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
#endif

}  // namespace

QString sizeText(qint64 bytes) {
    if (bytes >= (1 << 20))
        return QStringLiteral("%1 MB").arg(double(bytes) / (1 << 20), 0, 'f', 1);
    // Rounded up, so a single byte shows as 1 KB and only an empty size as 0 KB.
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

bool syncDirectory(const QString& directory) {
#ifdef _WIN32
    (void)directory;
    return true;
#else
    int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The result is held until the descriptor is closed, so a failed sync does not leak it.
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#endif
}

bool makePrivateFolder(const QString& directory, QString* error) {
#ifdef _WIN32
    if (QDir().mkpath(directory))
        return true;
    *error = QStringLiteral("无法建立文件夹 %1").arg(directory);
    return false;
#else
    const QByteArray name = QFile::encodeName(directory);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        // The folder itself is made 0700 from the start, never briefly open to others.
        const QString parent = QFileInfo(directory).absolutePath();
        // EEXIST is accepted because another process may make the folder after the first stat. The
        // second stat then fills `info` for the type and permission checks below.
        if (errno != ENOENT || !QDir().mkpath(parent) ||
            (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) || ::stat(name.constData(), &info) != 0) {
            *error = QStringLiteral("无法建立文件夹 %1：%2").arg(directory, systemError());
            return false;
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        *error = QStringLiteral("%1 不是文件夹").arg(directory);
        return false;
    }
    // Only the owner's folder is changed: 0755 & 077 gives 055, so it becomes 0700. A refused
    // chmod fails the call, as the folder would stay open to others.
    if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        *error = QStringLiteral("无法限制文件夹 %1 的权限：%2").arg(directory, systemError());
        return false;
    }
    return true;
#endif
}

bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QString directory = QFileInfo(path).absolutePath();
#ifdef _WIN32
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
        return false;
    }
#else
    // mkstemp makes the file 0600; rename replaces a link at `path`, not its target.
    QByteArray temporary = QFile::encodeName(directory + QStringLiteral("/.") + QFileInfo(path).fileName() +
                                             QStringLiteral(".XXXXXX"));
    // Fills in the XXXXXX inside `temporary` itself, the name that rename and unlink use later.
    // With its leading dot, a leftover from a crash is passed over when the event folder is
    // listed.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("无法写入 %1：%2").arg(path, systemError());
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    bool written = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    QString reason = written ? QString() : systemError();
    // close stands first so that it runs even after a failed write; its own failure also stops the
    // rename.
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        reason = systemError();
        written = false;
    }
    if (!written) {
        ::unlink(temporary.constData());
        *error = QStringLiteral("无法写入 %1：%2").arg(path, reason.isEmpty() ? systemError() : reason);
        return false;
    }
#endif
    // The new file is already in place here, so false means only that the rename may not outlast a
    // crash.
    if (!syncDirectory(directory)) {
        *error = QStringLiteral("无法写入文件夹 %1").arg(directory);
        return false;
    }
    return true;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, QString* error,
                                          FileReading how) {
    auto tooLarge = [&](qint64 size) {
        *error = QStringLiteral("文件过大（%1，上限 %2）").arg(sizeText(size), sizeText(limit));
        return std::nullopt;
    };
#ifdef _WIN32
    QFileInfo info(path);
    if ((info.isSymLink() && !how.followLinks) || !info.isFile()) {
        *error = QStringLiteral("不是普通文件");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return tooLarge(file.size());
    return bytes;
#else
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device or a FIFO can block or act.
    struct stat info {};
    // lstat sees the link itself, so the symbolic link refusal below can only apply when links are
    // not followed.
    if ((how.followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0) {
        *error = systemError();
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
        *error = QStringLiteral("是符号链接，未读");
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = QStringLiteral("不是普通文件（文件夹、设备或管道），未读");
        return std::nullopt;
    }
    if (info.st_size > limit)
        return tooLarge(info.st_size);
    // O_NONBLOCK keeps a FIFO swapped in since the check from hanging the open, and O_NOFOLLOW
    // refuses a link swapped in.
    int fd = ::open(name.constData(),
                    O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (how.followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        *error = systemError();
        return std::nullopt;
    }
    // What was opened is checked again: the name may have been replaced meanwhile.
    std::optional<QByteArray> result;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = QStringLiteral("不是普通文件（文件夹、设备或管道），未读");
    } else {
        // Works on the open descriptor, so the file changed is the one being read: 0644 becomes
        // 0600. A failure here does not stop the read.
        if (how.tighten && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
            (void)::fchmod(fd, info.st_mode & 0700);
        QByteArray bytes;
        // A 10-byte file gets 11 bytes of room: the first read can take 10, the next returns 0 and
        // ends the loop without growing the buffer.
        bytes.resize(qsizetype(info.st_size) + 1);  // one more, to see a file that grew
        qsizetype done = 0;
        for (;;) {
            if (done == bytes.size()) {
                if (done > limit)
                    break;
                bytes.resize(std::min<qsizetype>(bytes.size() * 2, qsizetype(limit) + 1));
            }
            ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *error = systemError();
                break;
            }
            if (n == 0) {
                bytes.resize(done);
                // An empty file gives an empty array, which is distinct from the empty optional of
                // a failure.
                result = std::move(bytes);
                break;
            }
            done += n;
        }
        if (!result && done > limit)
            tooLarge(done);
    }
    ::close(fd);
    return result;
#endif
}
