// The user's private files on disk: folders only they can enter, files only they can
// read, each replaced whole, and reads that take a regular file of bounded size and
// nothing else (never a device, a FIFO, or what a symbolic link points to elsewhere).
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Makes a rename in `directory` durable: on POSIX the directory entry itself is synced.
// Every file the agenda and its sync replace whole goes through it.
bool syncDirectory(const QString& directory);

// Makes `directory` (and the folders above it) when missing, as 0700; an existing one
// that others may enter is tightened to 0700. False, with the reason, when it cannot be.
bool makePrivateFolder(const QString& directory, QString* error);

// Replaces `path` whole with `bytes`, as a 0600 file: a temporary file in the same folder,
// synced, renamed over the old name, the folder synced. A symbolic link at `path` is
// replaced by the file, never written through.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error);

// The bytes of the regular file at `path`, at most `limit` of them; a symbolic link is
// followed only when `followLinks`. Nothing, with the reason, for anything else: a
// folder, a device, a FIFO, a larger file, one that cannot be opened. `tighten` takes
// the group's and others' permissions off a file of this user that has them.
struct FileReading {
    bool followLinks = true;
    bool tighten = false;
};
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, QString* error,
                                          FileReading how = {});

// "3.9 MB", "120 KB": a size for the user.
QString sizeText(qint64 bytes);
