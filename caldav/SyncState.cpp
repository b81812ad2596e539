// The sync folder's files.
#include "caldav/SyncState.h"

#include "agenda/store/EventStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace caldav {
namespace {

// Keeps what the sync remembers between runs as files under one directory: accounts.json for the
// list, and for each account a folder with state.json, uploads.json and a bases folder. Nothing is
// cached, so a read shows what was last saved, and each save replaces its whole file and must be
// given the full content. Saves first call ensure for their folder and then write through
// writeWhole. A missing file reads as empty; of the JSON readers only accounts() reports one that
// is there but unreadable.
QJsonObject calendarJson(const CalendarInfo& c) {
    return {{"href", c.href}, {"name", c.name}, {"colour", c.colour}, {"lunar", c.lunar}};
}

// The values are placed by position, so their order must follow the fields of CalendarInfo. A key
// missing from the file reads as an empty string or false.
CalendarInfo calendarOf(const QJsonObject& o) {
    return {o["href"].toString(), o["name"].toString(), o["colour"].toString(),
            o["lunar"].toBool()};
}

// A UID may hold slashes or be longer than a file name can be, so its hash stands in: 40 hex
// digits plus ".ics", 44 characters in all. The UID cannot be read back from the name, and
// changing this scheme would orphan the bases already saved.
QString fileName(const std::string& uid) {
    return QString::fromLatin1(
               QCryptographicHash::hash(QByteArray::fromStdString(uid), QCryptographicHash::Sha256)
                   .toHex()
                   .left(40)) +
           QStringLiteral(".ics");
}

// A file that is missing, unreadable or not JSON gives a null document, whose object() and array()
// are empty, so callers need no check of their own.
QJsonDocument readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll());
}

} // namespace

// 64 lowercase hex digits, which pass through JSON as plain text. Digests are stored and compared
// with later ones, so a change of form here would make every stored one differ.
QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    // Logins' state and other people's events: 0600, whatever the umask.
    return writePrivateFile(path, bytes, error);
}

SyncFolder::SyncFolder(QString directory) : directory_(std::move(directory)) {}

// The path includes the organisation and application names, so both must be set on
// QCoreApplication before this is called.
QString SyncFolder::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/sync");
}

bool SyncFolder::ensure(const QString& path, QString* error) const {
    // The folder holds logins and other people's calendars: the user's alone.
    for (const QString& dir : {directory_, path}) {
        // mkpath also succeeds for a folder that exists, and the permissions are then set again,
        // so one left open to others is closed at the next save. Parents that mkpath creates on
        // the way do not get these permissions; only the two folders listed do.
        if (!QDir().mkpath(dir) ||
            !QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            *error = QStringLiteral("无法建立文件夹 %1").arg(dir);
            return false;
        }
    }
    return true;
}

// *error is written only on failure, so the caller has to pass it in empty and test it afterwards;
// an empty list alone may just mean that no account exists yet.
std::vector<Account> SyncFolder::accounts(QString* error) const {
    std::vector<Account> out;
    QFile file(directory_ + QStringLiteral("/accounts.json"));
    if (!file.exists())
        return out;
    QJsonParseError parseError;
    QJsonDocument document = file.open(QIODevice::ReadOnly)
                                 ? QJsonDocument::fromJson(file.readAll(), &parseError)
                                 : QJsonDocument();
    // Reported rather than taken for an empty list, since a caller that added to that list and
    // saved it would wipe out the accounts in the file. An empty array is still an array and
    // passes.
    if (!document.isArray()) {
        *error = QStringLiteral("无法读出账户文件 %1").arg(file.fileName());
        return out;
    }
    for (const QJsonValue& value : document.array()) {
        QJsonObject o = value.toObject();
        // Filled by position; the {} holds the place of the calendars, which are added one by one
        // below.
        Account account{
            o["id"].toString(),      o["url"].toString(),      o["user"].toString(),     {},
            o["default"].toString(), o["lastSync"].toString(), o["lastError"].toString()};
        for (const QJsonValue& c : o["calendars"].toArray())
            account.calendars.push_back(calendarOf(c.toObject()));
        out.push_back(account);
    }
    return out;
}

// The order of the list is kept in the file, and it matters: the sync lets the first account take
// new events.
bool SyncFolder::saveAccounts(const std::vector<Account>& accounts, QString* error) const {
    if (!ensure(directory_, error))
        return false;
    QJsonArray array;
    for (const Account& account : accounts) {
        QJsonArray calendars;
        for (const CalendarInfo& c : account.calendars)
            calendars.append(calendarJson(c));
        array.append(QJsonObject{{"id", account.id},
                                 {"url", account.url},
                                 {"user", account.user},
                                 {"calendars", calendars},
                                 {"default", account.defaultCalendar},
                                 {"lastSync", account.lastSync},
                                 {"lastError", account.lastError}});
    }
    return writeWhole(directory_ + QStringLiteral("/accounts.json"), QJsonDocument(array).toJson(),
                      error);
}

// An account without a state file gets an empty state, the same as one that has never synced.
AccountState SyncFolder::state(const QString& accountId) const {
    AccountState state;
    QJsonObject root =
        readJson(directory_ + QLatin1Char('/') + accountId + QStringLiteral("/state.json"))
            .object();
    QJsonObject calendars = root["calendars"].toObject();
    for (auto it = calendars.begin(); it != calendars.end(); ++it) {
        QJsonObject o = it.value().toObject();
        state.calendars[it.key()] = {o["syncToken"].toString(), o["ctag"].toString()};
    }
    QJsonObject items = root["items"].toObject();
    for (auto it = items.begin(); it != items.end(); ++it) {
        QJsonObject o = it.value().toObject();
        // The conversions mirror those in saveState, so an ETag and a digest come back byte for
        // byte and can be compared directly.
        state.items[it.key().toStdString()] = {o["calendar"].toString(), o["href"].toString(),
                                               o["etag"].toString().toUtf8(),
                                               o["local"].toString().toLatin1()};
    }
    return state;
}

bool SyncFolder::saveState(const QString& accountId, const AccountState& state,
                           QString* error) const {
    QString dir = directory_ + QLatin1Char('/') + accountId;
    if (!ensure(dir, error))
        return false;
    QJsonObject calendars;
    for (const auto& [href, c] : state.calendars)
        calendars[href] = QJsonObject{{"syncToken", c.syncToken}, {"ctag", c.ctag}};
    QJsonObject items;
    for (const auto& [uid, item] : state.items)
        items[QString::fromStdString(uid)] =
            QJsonObject{{"calendar", item.calendar},
                        {"href", item.href},
                        {"etag", QString::fromUtf8(item.etag)},
                        {"local", QString::fromLatin1(item.localDigest)}};
    // Tokens and items go out in one write, so a token is not stored apart from the items that
    // were known when it was saved.
    QJsonObject root{{"calendars", calendars}, {"items", items}};
    return writeWhole(dir + QStringLiteral("/state.json"),
                      QJsonDocument(root).toJson(QJsonDocument::Compact), error);
}

// nullopt means that no base could be read, which is different from an empty one: an empty file
// gives an empty array.
std::optional<QByteArray> SyncFolder::base(const QString& accountId, const std::string& uid) const {
    QFile file(directory_ + QLatin1Char('/') + accountId + QStringLiteral("/bases/") +
               fileName(uid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool SyncFolder::saveBase(const QString& accountId, const std::string& uid, const QByteArray& text,
                          QString* error) const {
    QString dir = directory_ + QLatin1Char('/') + accountId + QStringLiteral("/bases");
    // Two calls, because ensure sets permissions only on the top folder and the path it is given.
    // With the bases path alone, the account's folder in between would be created with the umask's
    // permissions.
    if (!ensure(directory_ + QLatin1Char('/') + accountId, error) || !ensure(dir, error))
        return false;
    return writeWhole(dir + QLatin1Char('/') + fileName(uid), text, error);
}

// Removing a base that is not there does nothing, so callers need not check first.
void SyncFolder::removeBase(const QString& accountId, const std::string& uid) const {
    QFile::remove(directory_ + QLatin1Char('/') + accountId + QStringLiteral("/bases/") +
                  fileName(uid));
}

// One UID may have several uploads recorded. They are inserted in file order and a multimap keeps
// equal keys in that order, so their sequence survives saving and loading.
std::multimap<std::string, Upload> SyncFolder::uploads(const QString& accountId) const {
    std::multimap<std::string, Upload> out;
    QJsonArray list =
        readJson(directory_ + QLatin1Char('/') + accountId + QStringLiteral("/uploads.json"))
            .array();
    for (const QJsonValue& value : list) {
        QJsonObject o = value.toObject();
        out.insert({o["uid"].toString().toStdString(),
                    {o["text"].toString().toUtf8(), o["local"].toString().toLatin1()}});
    }
    return out;
}

// Replaces the whole list, so an empty map is written as an empty array and clears what was
// recorded. The texts travel as JSON strings and must be UTF-8 to come back unchanged.
bool SyncFolder::saveUploads(const QString& accountId,
                             const std::multimap<std::string, Upload>& uploads,
                             QString* error) const {
    QString dir = directory_ + QLatin1Char('/') + accountId;
    if (!ensure(dir, error))
        return false;
    QJsonArray list;
    for (const auto& [uid, upload] : uploads)
        list.append(QJsonObject{{"uid", QString::fromStdString(uid)},
                                {"text", QString::fromUtf8(upload.text)},
                                {"local", QString::fromLatin1(upload.localDigest)}});
    return writeWhole(dir + QStringLiteral("/uploads.json"),
                      QJsonDocument(list).toJson(QJsonDocument::Compact), error);
}

// Removes the account's state, uploads and bases together; the entry in accounts.json is the
// caller's to remove. The id must not be empty, since the path would then be the sync folder
// itself. A folder that does not exist counts as success.
bool SyncFolder::removeAccountState(const QString& accountId) const {
    return QDir(directory_ + QLatin1Char('/') + accountId).removeRecursively();
}

} // namespace caldav
