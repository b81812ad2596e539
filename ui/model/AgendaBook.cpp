/*
 * Keeps one folder's events in a vector and answers lookups, listings and exports from it. A load
 * swaps in the events, the unreadable files and the failure together, while a save, a removal or
 * an import alters the vector in place once the store has succeeded. Those paths end by raising
 * the revision and signalling, so listeners find the new state already there.
 */
#include "ui/model/AgendaBook.h"

#include "ui/model/AgendaText.h"

#include <QUuid>

#include <algorithm>

AgendaBook::AgendaBook(QString directory, QObject* parent)
    : QObject(parent), store_(std::move(directory)) {}

const agenda::Event* AgendaBook::find(const std::string& uid) const {
    const auto at = std::find_if(events_.begin(), events_.end(),
                                 [&](const agenda::Event& event) { return event.uid == uid; });
    // Points into events_, so a reload, a removal or an added event can leave it dangling.
    return at == events_.end() ? nullptr : &*at;
}

QString AgendaBook::unreadableMessage() const {
    if (!failure_.isEmpty())
        return QStringLiteral("%1\n日程未能读入，所以日历上暂不显示日程。").arg(failure_);
    if (unreadable_.empty())
        return {};
    QString message = QStringLiteral("以下日程文件无法读出，已原样保留：");
    for (const EventStore::Unreadable& file : unreadable_)
        message += QStringLiteral("\n%1：%2").arg(file.file, file.reason);
    return message;
}

void AgendaBook::reload() {
    EventStore::Loaded loaded = store_.load();
    events_ = std::move(loaded.events);
    unreadable_ = std::move(loaded.unreadable);
    failure_ = std::move(loaded.failure);
    replaced();
}

// Adds the event, or replaces the one with its UID (in memory only).
void AgendaBook::put(const agenda::Event& event) {
    const auto at = std::find_if(events_.begin(), events_.end(),
                                 [&](const agenda::Event& e) { return e.uid == event.uid; });
    // A known UID keeps its place in events_; a new one goes last.
    if (at == events_.end())
        events_.push_back(event);
    else
        *at = event;
}

void AgendaBook::replaced() {
    // Counted before the signal, so a slot that compares revision() already finds its copy stale.
    ++revision_;
    emit changed();
}

bool AgendaBook::save(const agenda::Event& event, QString* error) {
    if (!store_.save(event, error))
        return false;
    put(event);
    // stored() goes out first so that a folder watch can mark the file as seen; edited() is left
    // out of reload(), which tells the user's changes from a mere reading.
    emit stored({store_.fileOf(event.uid)});
    replaced();
    emit edited();
    return true;
}

bool AgendaBook::remove(const std::string& uid, QString* error) {
    if (!store_.remove(uid, error))
        return false;
    std::erase_if(events_, [&](const agenda::Event& event) { return event.uid == uid; });
    emit stored({store_.fileOf(uid)});
    replaced();
    emit edited();
    return true;
}

TransferReport AgendaBook::importFile(const QString& path) {
    TransferReport report = importCalendar(path, store_);
    // Nothing saved means no signal and the same revision.
    if (report.saved.empty())
        return report;
    QStringList files;
    // Signals wait until the loop ends: thirty imported events give one changed(), not thirty.
    for (const agenda::Event& event : report.saved) {
        put(event);
        files << store_.fileOf(event.uid);
    }
    emit stored(files);
    replaced();
    emit edited();
    return report;
}

TransferReport AgendaBook::exportFile(const QString& path) const {
    // After a failed load events_ cannot stand for the whole agenda, so the failure is reported
    // instead of exporting.
    if (!failure_.isEmpty())
        return folderUnreadable(path, failure_);
    return exportCalendar(path, events_, unreadable_);
}

namespace {

// listedBefore with each side's conflict mark already read.
bool listedBefore(const agenda::Occurrence& a, bool aCopy, const agenda::Occurrence& b,
                  bool bCopy) {
    const bool aAllDay = a.details->allDay;
    const bool bAllDay = b.details->allDay;
    if (aAllDay != bAllDay)
        return aAllDay;
    if (a.start != b.start)
        return a.start < b.start;
    if (a.details->title != b.details->title)
        return a.details->title < b.details->title;
    // Two originals or two copies give false both ways, so they count as equal and the stable sort
    // keeps their order.
    return !aCopy && bCopy;
}

} // namespace

bool listedBefore(const agenda::Occurrence& a, const agenda::Occurrence& b) {
    return listedBefore(a, isConflictCopy(*a.details), b, isConflictCopy(*b.details));
}

std::vector<agenda::Occurrence> AgendaBook::occurrences(int64_t firstDay, int64_t lastDay) const {
    std::vector<agenda::Occurrence> found;
    for (const agenda::Event& event : events_)
        agenda::appendOccurrences(event, firstDay, lastDay, found);
    // The conflict mark is read from the kept lines once an occurrence, not at every
    // comparison of a month's thousand.
    struct Entry {
        uint32_t index;
        bool copy;
    };
    std::vector<Entry> order;
    order.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        order.push_back({uint32_t(i), isConflictCopy(*found[i].details)});
    // Sorts small entries, not occurrences: a 9:00, an all-day and an 8:00 occurrence give indices
    // 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](const Entry& a, const Entry& b) {
        return listedBefore(found[a.index], a.copy, found[b.index], b.copy);
    });
    std::vector<agenda::Occurrence> listed;
    listed.reserve(found.size());
    // Each index occurs once, so no occurrence is moved from twice.
    for (const Entry& entry : order)
        listed.push_back(std::move(found[entry.index]));
    return listed;
}

std::string AgendaBook::newUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "@chengxing-calendar";
}
