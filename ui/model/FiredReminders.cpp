/*
 * Remembers rung reminders in a map from event, start and reminder to the instant each was due,
 * and stores that map as lines of text. load replaces everything in memory and save rewrites the
 * whole file, so additions and removals last across a restart only once save has succeeded.
 * forgetBefore keeps the record from growing without end.
 */
#include "FiredReminders.h"

#include "agenda/store/PrivateFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {
// "checked SECONDS" once, then "fired DUE DAY MINUTE REMINDER UID" lines; the UID
// percent-encoded, so any text it holds stays on its line.
constexpr char kChecked[] = "checked";
constexpr char kFired[] = "fired";

// The whole text has to be a number: "12x" or an empty part gives none, and load then passes over
// that fired line.
std::optional<int64_t> numberOf(const QByteArray& text) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? std::optional<int64_t>(n) : std::nullopt;
}
}  // namespace

FiredReminders::FiredReminders(QString file) : file_(std::move(file)) {}

QString FiredReminders::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/reminders-fired.txt");
}

// State is cleared first, so a failed load leaves an empty record with unknownPast_ set rather
// than older entries.
bool FiredReminders::load(QString* error) {
    fired_.clear();
    checkedUntil_.reset();
    unknownPast_ = false;
    // exists() follows links and is false for a link whose target is gone. Such a link goes on to
    // the read instead of counting as a first run with no record.
    if (!QFileInfo::exists(file_) && !QFileInfo(file_).isSymLink())
        return true;
    QString reason;
    // Far more than a week's reminders of any agenda.
    const std::optional<QByteArray> bytes = readRegularFile(file_, 64 << 20, &reason);
    if (!bytes) {
        unknownPast_ = true;
        if (error)
            *error = reason;
        return false;
    }
    for (const QByteArray& line : bytes->split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == kChecked) {
            checkedUntil_ = numberOf(parts[1]);
        } else if (parts.size() == 6 && parts[0] == kFired) {
            // The reminder code is used undecoded, because its letters and digits pass through
            // percent-encoding unchanged. Of two lines with the same key the later one wins.
            const auto due = numberOf(parts[1]), day = numberOf(parts[2]), minute = numberOf(parts[3]);
            if (due && day && minute && !parts[4].isEmpty() && !parts[5].isEmpty())
                fired_.insert_or_assign({QByteArray::fromPercentEncoding(parts[5]).toStdString(),
                                         {*day, int32_t(*minute)}, parts[4].toStdString()},
                                        *due);
        }
    }
    return true;
}

bool FiredReminders::save(QString* error) const {
    QString reason;
    if (!makePrivateFolder(QFileInfo(file_).absolutePath(), &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    QByteArray text;
    // Without a checked instant no line is written, so the next load again reports none.
    if (checkedUntil_)
        text += kChecked + QByteArray(" ") + QByteArray::number(qlonglong(*checkedUntil_)) + '\n';
    for (const auto& [key, due] : fired_)
        text += kFired + QByteArray(" ") + QByteArray::number(qlonglong(due)) + ' ' +
                QByteArray::number(qlonglong(key.start.day)) + ' ' + QByteArray::number(key.start.minute) +
                ' ' + QByteArray::fromStdString(key.reminder).toPercentEncoding() + ' ' +
                QByteArray::fromStdString(key.uid).toPercentEncoding() + '\n';
    if (!writePrivateFile(file_, text, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

// A reminder due exactly at the instant stays.
void FiredReminders::forgetBefore(int64_t instant) {
    std::erase_if(fired_, [instant](const auto& entry) { return entry.second < instant; });
}

std::string FiredReminders::reminderCode(const agenda::Reminder& reminder) {
    if (reminder.kind != agenda::Reminder::Kind::Before)
        return "at";
    // Indexed by the unit's enum value, so the order must match the enum and a new unit needs an
    // entry here. The codes are stored in the file; another spelling would no longer match
    // reminders already recorded.
    static const char* const units[] = {"m", "h", "d"};
    return std::to_string(reminder.amount) + units[static_cast<int>(reminder.unit)];
}
