// The user's events on disk: one iCalendar file per event in a folder of its own (by
// default the application data location's agenda/). Each save replaces the file whole or
// not at all, so a crash or a kill at any moment leaves every event as it was or as it
// became. A file that cannot be read is named with the reason and never written to.
#pragma once

#include "agenda/Event.h"
#include "agenda/store/PrivateFiles.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <string>
#include <vector>

class EventStore {
public:
    explicit EventStore(QString directory);

    // <application data location>/agenda (QStandardPaths::AppDataLocation): needs the
    // application's organisation and name set first.
    static QString defaultDirectory();

    struct Unreadable {
        QString file;    // its full path
        QString reason;  // with the line, when the text is at fault
    };
    // Larger than any real event; a bigger file is neither read nor written.
    static constexpr qint64 kMaxFileBytes = 4 << 20;

    struct Loaded {
        // Set when the folder exists but could not be read (not a folder, no permission):
        // then nothing else is, and the events are not known to be none.
        QString failure;
        std::vector<agenda::Event> events;  // in the order of their file names
        // Files not read, each with its reason; a second file for a UID is one of them
        // (the one at fileOf(UID) is read, else the first by name).
        std::vector<Unreadable> unreadable;
        // With KeepFiles: each event's file as it was read, beside events. Reading the
        // file again for it could see an edit made since.
        std::vector<QByteArray> files;
    };

    // Every event of the folder; a folder that does not exist yet holds none. Only
    // regular files are read, and links only to files in the folder; the folder and the
    // files found open to others are made the user's alone.
    enum class Files { Drop, Keep };
    Loaded load(Files files = Files::Drop) const;

    // Writes the event's file (made with the folder when needed, 0600 in 0700): through a
    // temporary file renamed over the old one, then the folder synced, so the new name
    // lasts too. The text is read back first: an event that would not read back as itself
    // (or too large to be read) is not written, and the error says why. Other files of
    // the same UID the last load found go once it is written. `written`, when given, gets
    // the bytes written.
    bool save(const agenda::Event& event, QString* error, QByteArray* written = nullptr) const;

    // Removes the event's file, and every other file of its UID the last load found; true
    // when they are gone (or were never there).
    bool remove(const std::string& uid, QString* error) const;

    // The event's file: its UID when that makes a plain file name, else a digest of it
    // (a UID that looks like a digest is digested too, so two UIDs never share a file).
    QString fileOf(const std::string& uid) const;

    const QString& directory() const { return directory_; }

private:
    bool removeOtherCopies(const std::string& uid, QString* error) const;

    QString directory_;
    // The files the last load found for a UID at another name than fileOf(UID).
    mutable std::multimap<std::string, QString> elsewhere_;
};
