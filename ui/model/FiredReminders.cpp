/*
 * Remembers rung reminders as a map from event, occurrence start and reminder code to the instant
 * each was due, together with the instant of the last check. load() replaces what is in memory
 * with the file's contents and save() writes all of it back, so additions and removals last beyond
 * the process only after a save(). Keys are compared by exact text, so their reminder part has to
 * come from reminderCode().
 */
#include "FiredReminders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {
// "checked SECONDS" once, then "fired DUE DAY MINUTE REMINDER UID" lines; the UID
// percent-encoded, so any text it holds stays on its line.
constexpr char kChecked[] = "checked";
constexpr char kFired[] = "fired";

// The whole text must be a number: an empty field or "12x" gives nothing.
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

void FiredReminders::load() {
    // Cleared before the file is opened, so a missing file leaves an empty record and a second
    // load() does not mix with the first.
    fired_.clear();
    checkedUntil_.reset();
    QFile in(file_);
    if (!in.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == kChecked) {
            checkedUntil_ = numberOf(parts[1]);
        } else if (parts.size() == 6 && parts[0] == kFired) {
            // Percent-encoding turns a space in a UID into %20, so splitting on spaces still
            // yields six parts. Codes such as "15m" are unchanged by the encoding and are taken as
            // they stand.
            const auto due = numberOf(parts[1]), day = numberOf(parts[2]), minute = numberOf(parts[3]);
            if (due && day && minute && !parts[4].isEmpty() && !parts[5].isEmpty())
                fired_.insert_or_assign({QByteArray::fromPercentEncoding(parts[5]).toStdString(),
                                         {*day, int32_t(*minute)}, parts[4].toStdString()},
                                        *due);
        }
    }
}

bool FiredReminders::save(QString* error) const {
    // QSaveFile does not create directories, and the data directory may not exist on a first run.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    QByteArray text;
    if (checkedUntil_)
        text += kChecked + QByteArray(" ") + QByteArray::number(qlonglong(*checkedUntil_)) + '\n';
    for (const auto& [key, due] : fired_)
        text += kFired + QByteArray(" ") + QByteArray::number(qlonglong(due)) + ' ' +
                QByteArray::number(qlonglong(key.start.day)) + ' ' + QByteArray::number(key.start.minute) +
                ' ' + QByteArray::fromStdString(key.reminder).toPercentEncoding() + ' ' +
                QByteArray::fromStdString(key.uid).toPercentEncoding() + '\n';
    out.write(text);
    // QSaveFile remembers a failed write, so commit() reports that as well as a failed rename; in
    // both cases the previous file stays in place.
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

void FiredReminders::forgetBefore(int64_t instant) {
    // A reminder due exactly at the instant is kept.
    std::erase_if(fired_, [instant](const auto& entry) { return entry.second < instant; });
}

std::string FiredReminders::reminderCode(const agenda::Reminder& reminder) {
    if (reminder.kind != agenda::Reminder::Kind::Before)
        return "at";
    static const char* const units[] = {"m", "h", "d"};
    // The letters are picked by the enum's numeric value, so their order must follow the enum's.
    // The codes are also in the saved file: changing one makes old entries stop matching.
    return std::to_string(reminder.amount) + units[static_cast<int>(reminder.unit)];
}
