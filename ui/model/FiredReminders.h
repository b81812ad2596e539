// Which reminders have rung: the event, the occurrence's start and the reminder asked
// for, kept in a file of the application data location, so no reminder rings twice, also
// across restarts, when two events share an instant and when a changed time zone moves
// the instant of a local time. It also keeps the instant the
// reminders were last looked at, where a missed span begins at the next start.
#pragma once

#include "agenda/Event.h"

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <map>
#include <string>

class FiredReminders {
public:
    struct Key {
        std::string uid;
        agenda::DateTime start;
        std::string reminder;  // reminderCode(): a changed reminder is a new one

        friend auto operator<=>(const Key&, const Key&) = default;
    };

    explicit FiredReminders(QString file);

    // <application data location>/reminders-fired.txt
    static QString defaultFile();

    // Reads the file; one that does not exist holds nothing. Lines it cannot read are
    // passed over (the file is this program's own; at worst a reminder rings again).
    // False, with the reason, when the file is there but cannot be read (a folder in its
    // place, no permission): then what rang before is not known, see unknownPast().
    bool load(QString* error = nullptr);

    // The record was there but could not be read: the reminders missed before this start
    // may have rung already, and are not rung again.
    bool unknownPast() const { return unknownPast_; }

    // Writes the whole file through a temporary one renamed over it, 0600 in a 0700
    // folder.
    bool save(QString* error) const;

    // "at", "15m", "2h", "1d": the reminder as the record names it.
    static std::string reminderCode(const agenda::Reminder& reminder);

    bool contains(const Key& key) const { return fired_.count(key) != 0; }
    // `due`: the instant it rang for, seconds since 1970, after which it is remembered a while.
    void add(Key key, int64_t due) { fired_.insert_or_assign(std::move(key), due); }
    // Forgets the reminders due before `instant`.
    void forgetBefore(int64_t instant);
    std::size_t size() const { return fired_.size(); }

    std::optional<int64_t> checkedUntil() const { return checkedUntil_; }
    void setCheckedUntil(int64_t instant) { checkedUntil_ = instant; }

    const QString& file() const { return file_; }

private:
    QString file_;
    std::map<Key, int64_t> fired_;  // the instant each was due
    std::optional<int64_t> checkedUntil_;
    bool unknownPast_ = false;
};
