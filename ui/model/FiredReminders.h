// Which reminders have rung: the event, the occurrence's start and the instant it was due,
// kept in a file of the application data location, so no reminder rings twice, also
// across restarts and when two events share an instant. It also keeps the instant the
// reminders were last looked at, where a missed span begins at the next start.
#pragma once

#include "agenda/Event.h"

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

class FiredReminders {
public:
    struct Key {
        std::string uid;
        agenda::DateTime start;
        int64_t due = 0;  // seconds since 1970; a changed reminder is a new one

        friend auto operator<=>(const Key&, const Key&) = default;
    };

    explicit FiredReminders(QString file);

    // <application data location>/reminders-fired.txt
    static QString defaultFile();

    // Reads the file; one that does not exist holds nothing. Lines it cannot read are
    // passed over (the file is this program's own; at worst a reminder rings again).
    void load();

    // Writes the whole file through a temporary one renamed over it.
    bool save(QString* error) const;

    bool contains(const Key& key) const { return fired_.count(key) != 0; }
    void add(Key key) { fired_.insert(std::move(key)); }
    // Forgets the reminders due before `instant`.
    void forgetBefore(int64_t instant);
    std::size_t size() const { return fired_.size(); }

    std::optional<int64_t> checkedUntil() const { return checkedUntil_; }
    void setCheckedUntil(int64_t instant) { checkedUntil_ = instant; }

    const QString& file() const { return file_; }

private:
    QString file_;
    std::set<Key> fired_;
    std::optional<int64_t> checkedUntil_;
};
