// What the sync keeps between runs, under <AppData>/sync/ (mode 0700): the accounts (no
// password), and per account the calendars' sync tokens, each event's href and ETag, a
// digest of its local file as last synced, and the server's copy as last synced (the
// base a merge compares both sides with), and the uploads about to be sent. Every file is
// replaced whole (QSaveFile, then the folder synced); uploads are written down before they
// go, everything else after the change it records. So a run killed at any moment leaves
// files that a new run completes from: the steps it redoes find their work already done
// (an upload already there and known as its own, a download already written).
#pragma once

#include "caldav/Discovery.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace caldav {

struct Account {
    QString id;
    QString url; // after discovery's redirects
    QString user;
    std::vector<CalendarInfo> calendars;
    QString defaultCalendar; // href new events go to
    QString lastSync;        // ISO 8601, or empty
    QString lastError;       // plain Chinese, or empty
};

struct ItemState {
    QString calendar; // href of the calendar
    QString href;     // the event's href as the server has it
    QByteArray etag;
    QByteArray localDigest; // of the event's file here when last synced
};

struct CalendarState {
    QString syncToken;
    QString ctag;
};

struct AccountState {
    std::map<QString, CalendarState> calendars;
    std::map<std::string, ItemState> items; // by UID
};

struct Upload {
    QByteArray text;        // as sent
    QByteArray localDigest; // of the event's file when it was sent
};

class SyncFolder {
public:
    explicit SyncFolder(QString directory);
    // <AppData>/sync
    static QString defaultDirectory();

    std::vector<Account> accounts(QString* error) const;
    bool saveAccounts(const std::vector<Account>& accounts, QString* error) const;

    AccountState state(const QString& accountId) const;
    bool saveState(const QString& accountId, const AccountState& state, QString* error) const;

    std::optional<QByteArray> base(const QString& accountId, const std::string& uid) const;
    bool saveBase(const QString& accountId, const std::string& uid, const QByteArray& text,
                  QString* error) const;
    void removeBase(const QString& accountId, const std::string& uid) const;

    // The uploads about to be sent, written before they go: a run killed after the server
    // took one but before the state says so knows it on its next run as its own upload, not
    // as someone else's change to merge with (or conflict with) a later local edit.
    // By UID; one may have several not yet settled (each run that sent it and was cut off).
    std::multimap<std::string, Upload> uploads(const QString& accountId) const;
    bool saveUploads(const QString& accountId, const std::multimap<std::string, Upload>& uploads,
                     QString* error) const;

    bool removeAccountState(const QString& accountId) const;

    const QString& directory() const { return directory_; }

private:
    bool ensure(const QString& path, QString* error) const;
    QString directory_;
};

// Replaces the file whole: written to a temporary file, renamed, the folder synced.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error);

QByteArray digestOf(const QByteArray& bytes);

} // namespace caldav
