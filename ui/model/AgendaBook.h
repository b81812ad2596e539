// The program's agenda in memory: the events of the store's folder, what the windows
// change in it, and their occurrences on a range of days. Every change goes through the
// store first, so what is shown is what is on disk.
#pragma once

#include "agenda/Event.h"
#include "agenda/Expansion.h"
#include "agenda/store/EventStore.h"
#include "agenda/store/Transfer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class AgendaBook : public QObject {
    Q_OBJECT
public:
    // Nothing is read until reload().
    explicit AgendaBook(QString directory, QObject* parent = nullptr);

    const std::vector<agenda::Event>& events() const { return events_; }
    const agenda::Event* find(const std::string& uid) const;
    // The files the last load could not read; their events are not in events().
    const std::vector<EventStore::Unreadable>& unreadable() const { return unreadable_; }
    // Why the last load could not read the folder at all; empty when it could.
    const QString& failure() const { return failure_; }
    // That failure, or else those files, in one message, each with its reason; empty
    // when there are none.
    QString unreadableMessage() const;
    // Counts every change of events(), so a view can tell its copy is stale.
    uint64_t revision() const { return revision_; }

    // Adds the event, or replaces the one with its UID; false (with the reason) when the
    // store could not write it, and then nothing changes.
    bool save(const agenda::Event& event, QString* error);
    bool remove(const std::string& uid, QString* error);
    // A calendar file into the store: only the events read whole are saved.
    TransferReport importFile(const QString& path);
    // Every event into one calendar file.
    TransferReport exportFile(const QString& path) const;

    // The occurrences covering any of the days firstDay..lastDay (day numbers), all-day
    // ones first, then by start and title. The pointers refer into events(): they hold
    // until the next change.
    std::vector<agenda::Occurrence> occurrences(int64_t firstDay, int64_t lastDay) const;

    // A UID no other event has, in the form other programs write.
    static std::string newUid();

public slots:
    // Reads the folder again (the sync writes it from another process).
    void reload();

signals:
    // After every load, reload, save, removal and import.
    void changed();
    // After the user's own saves, removals and imports only.
    void edited();
    // The files those wrote or removed (full paths), before their changed().
    void stored(const QStringList& files);

private:
    void put(const agenda::Event& event);
    void replaced();

    EventStore store_;
    std::vector<agenda::Event> events_;
    std::vector<EventStore::Unreadable> unreadable_;
    QString failure_;
    uint64_t revision_ = 0;
};

// Orders one day's occurrences as the windows list them: all-day first, then by start,
// then by title, a conflict copy after the event it copies.
bool listedBefore(const agenda::Occurrence& a, const agenda::Occurrence& b);
