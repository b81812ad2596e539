// The command line of the sync executable (chengxing-calendar-sync) and what it answers:
// the arguments of each command, the lines that carry passwords on its standard input,
// and its JSON and summary replies read into plain values. The window process talks to
// the network only through that executable, so nothing here touches a socket.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace calsync {

// The executable's exit statuses; anything else non-zero is Other. DeletionsRefused: the
// server's calendar came back empty, or most of a calendar would go at once, and nothing
// was deleted (the command line's --sync --allow-emptied takes it as meant).
enum class Status {
    Ok = 0,
    Other = 1,
    Authentication = 2,
    Certificate = 3,
    NoKeyring = 4,
    DeletionsRefused = 5,
};

struct Calendar {
    QString href;
    QString name;
    QColor colour;      // invalid when the server gives none
    bool lunar = false; // the server reads lunar (RSCALE) rules itself
};

struct Discovery {
    QString url; // the address after .well-known and redirects: the one to store
    QString principal;
    QString home;
    bool insecure = false;
    std::vector<Calendar> calendars;
};

struct Account {
    QString id;
    QString url;
    QString user;
    std::vector<Calendar> calendars;
    QString defaultCalendar;
    QDateTime lastSync; // invalid: never synced
    QString lastError;
    bool needsPassword = false; // no keyring holds it: asked once per run
};

struct Summary {
    int uploaded = 0;
    int downloaded = 0;
    int deleted = 0;
    int conflicts = 0;
    // Downloads, deletions and conflict copies change the events on this machine.
    bool changedHere() const { return downloaded > 0 || deleted > 0 || conflicts > 0; }
};

inline const QString kProgramName = QStringLiteral("chengxing-calendar-sync");

// The executable beside the program first, then in the first of the libexec folders that
// holds it (under chengxing-calendar/); empty when none does.
QString findSyncProgram(const QString& programDir, const QStringList& libexecDirs);

QStringList discoverArguments(const QString& url, const QString& user);
QStringList addAccountArguments(const QString& url, const QString& user,
                                const QStringList& calendars, const QString& defaultCalendar);
QStringList accountsArguments();
QStringList removeAccountArguments(const QString& id);
QStringList syncArguments(bool passwordsOnStdin);

// The password as discover and add-account read it: one UTF-8 line.
QByteArray passwordLine(const QString& password);
// `sync --password-stdin`'s input: ID<TAB>PASSWORD lines, one per account.
QByteArray passwordLines(const QHash<QString, QString>& passwordsById);

// Nothing when the reply is not what the command line promises.
std::optional<Discovery> parseDiscovery(const QByteArray& json);
std::optional<std::vector<Account>> parseAccounts(const QByteArray& json);
// "同步完成：上传 2，下载 5，删除 0，冲突 0"; nothing when no count can be read.
std::optional<Summary> parseSummary(const QString& line);

// The last non-empty line of what the executable wrote on stderr, trimmed and bounded.
QString reasonOf(const QByteArray& standardError);

} // namespace calsync
