// The user's events on disk: one iCalendar file per event in a folder of its own (by
// default the application data location's agenda/). Each save replaces the file whole or
// not at all, so a crash or a kill at any moment leaves every event as it was or as it
// became. A file that cannot be read is named with the reason and never written to.
#pragma once

#include "agenda/Event.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// Makes a rename in `directory` durable: on POSIX the directory entry itself is synced.
// Every file the agenda and its sync replace whole goes through it.
bool syncDirectory(const QString& directory);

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
    struct Loaded {
        std::vector<agenda::Event> events;  // in the order of their file names
        std::vector<Unreadable> unreadable;
        // With KeepFiles: each event's file as it was read, beside events. Reading the
        // file again for it could see an edit made since.
        std::vector<QByteArray> files;
    };

    // Every event of the folder; a folder that does not exist yet holds none.
    enum class Files { Drop, Keep };
    Loaded load(Files files = Files::Drop) const;

    // Writes the event's file (made with the folder when needed): through a temporary
    // file renamed over the old one, then the folder synced, so the new name lasts too.
    // `written`, when given, gets the bytes written.
    bool save(const agenda::Event& event, QString* error, QByteArray* written = nullptr) const;

    // Removes the event's file; true when it is gone (or was never there).
    bool remove(const std::string& uid, QString* error) const;

    // The event's file: its UID when that makes a plain file name, else a digest of it.
    QString fileOf(const std::string& uid) const;

    const QString& directory() const { return directory_; }

private:
    QString directory_;
};
