/*
 * Builds the argument lists and standard input for the sync executable and reads its replies back
 * into plain values. The functions keep no state between calls and start no process; the caller
 * runs the program and passes its output in. JSON replies go through readJson() and calendarsOf(),
 * which refuse a malformed reply as a whole, so a caller gets either a full value or nothing. The
 * argument builders take no password: it goes through the lines made by passwordLine() and
 * passwordLines().
 */
#include "ui/model/SyncCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace calsync {

QString findSyncProgram(const QString& programDir, const QStringList& libexecDirs) {
    QStringList candidates{QDir(programDir).filePath(kProgramName)};
    for (const QString& dir : libexecDirs)
        candidates << QDir(dir).filePath(QStringLiteral("chengxing-calendar/") + kProgramName);
    for (const QString& path : candidates) {
        const QFileInfo file(path);
        // A directory can carry the execute permission too, so isFile() has to hold as well.
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return {};
}

QStringList discoverArguments(const QString& url, const QString& user) {
    return {QStringLiteral("discover"), QStringLiteral("--url"), url, QStringLiteral("--user"),
            user};
}

QStringList addAccountArguments(const QString& url, const QString& user,
                                const QStringList& calendars, const QString& defaultCalendar) {
    QStringList arguments{QStringLiteral("add-account"), QStringLiteral("--url"), url,
                          QStringLiteral("--user"), user};
    // Each calendar gets its own flag, so two hrefs give --calendar a --calendar b.
    for (const QString& href : calendars)
        arguments << QStringLiteral("--calendar") << href;
    arguments << QStringLiteral("--default") << defaultCalendar;
    return arguments;
}

QStringList accountsArguments() {
    return {QStringLiteral("accounts")};
}

QStringList removeAccountArguments(const QString& id) {
    return {QStringLiteral("remove-account"), id};
}

QStringList syncArguments(bool passwordsOnStdin) {
    QStringList arguments{QStringLiteral("sync")};
    if (passwordsOnStdin)
        arguments << QStringLiteral("--password-stdin");
    return arguments;
}

QByteArray passwordLine(const QString& password) {
    return password.toUtf8() + '\n';
}

QByteArray passwordLines(const QHash<QString, QString>& passwordsById) {
    QByteArray lines;
    // QHash iterates in no fixed order, so the id at the head of a line is what ties a password to
    // its account.
    for (auto it = passwordsById.cbegin(); it != passwordsById.cend(); ++it)
        lines += it.key().toUtf8() + '\t' + it.value().toUtf8() + '\n';
    return lines;
}

namespace {

std::optional<QJsonDocument> readJson(const QByteArray& json) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(json.trimmed(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

// A colour the server sent as "#rrggbb" (some send "#rrggbbaa": the alpha is dropped).
QColor colourOf(const QString& text) {
    if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 9))
        return {};
    // QColor reads nine characters as #aarrggbb, alpha first, so the tail is cut before parsing:
    // #3366ccff becomes #3366cc.
    const QColor colour = QColor::fromString(QStringView(text).left(7));
    return colour.isValid() ? colour : QColor();
}

// One entry without an href refuses the whole list, and so does an item that is no object, since
// toObject() then gives an empty one. An empty array is a valid list of no calendars, while a
// missing key is refused because it is no array.
std::optional<std::vector<Calendar>> calendarsOf(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    std::vector<Calendar> calendars;
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject object = item.toObject();
        const QString href = object.value(QLatin1String("href")).toString();
        if (href.isEmpty())
            return std::nullopt;
        calendars.push_back({href, object.value(QLatin1String("name")).toString(),
                             colourOf(object.value(QLatin1String("colour")).toString()),
                             object.value(QLatin1String("lunar")).toBool()});
    }
    return calendars;
}

} // namespace

std::optional<Discovery> parseDiscovery(const QByteArray& json) {
    const std::optional<QJsonDocument> document = readJson(json);
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonObject object = document->object();
    Discovery discovery;
    discovery.url = object.value(QLatin1String("url")).toString();
    discovery.principal = object.value(QLatin1String("principal")).toString();
    discovery.home = object.value(QLatin1String("home")).toString();
    discovery.insecure = object.value(QLatin1String("insecure")).toBool();
    std::optional<std::vector<Calendar>> calendars =
        calendarsOf(object.value(QLatin1String("calendars")));
    // Only the url and the calendars are required; other absent fields stay empty or false.
    if (discovery.url.isEmpty() || !calendars)
        return std::nullopt;
    discovery.calendars = std::move(*calendars);
    return discovery;
}

std::optional<std::vector<Account>> parseAccounts(const QByteArray& json) {
    const std::optional<QJsonDocument> document = readJson(json);
    if (!document || !document->isArray())
        return std::nullopt;
    std::vector<Account> accounts;
    for (const QJsonValue& item : document->array()) {
        const QJsonObject object = item.toObject();
        Account account;
        account.id = object.value(QLatin1String("id")).toString();
        account.url = object.value(QLatin1String("url")).toString();
        account.user = object.value(QLatin1String("user")).toString();
        std::optional<std::vector<Calendar>> calendars =
            calendarsOf(object.value(QLatin1String("calendars")));
        // One account without an id or a calendar list refuses the whole reply; an empty array
        // gives an empty list, not nothing.
        if (account.id.isEmpty() || !calendars)
            return std::nullopt;
        account.calendars = std::move(*calendars);
        account.defaultCalendar = object.value(QLatin1String("default")).toString();
        // A missing or unreadable time gives an invalid QDateTime, which stands for never synced.
        account.lastSync =
            QDateTime::fromString(object.value(QLatin1String("lastSync")).toString(), Qt::ISODate);
        account.lastError = object.value(QLatin1String("lastError")).toString();
        account.needsPassword = object.value(QLatin1String("needsPassword")).toBool();
        accounts.push_back(std::move(account));
    }
    return accounts;
}

std::optional<Summary> parseSummary(const QString& line) {
    // The words are found anywhere in the line, so their order and the text around them do not
    // matter; whitespace between word and number is optional.
    static const QRegularExpression count(QStringLiteral("(上传|下载|删除|冲突)\\s*(\\d+)"));
    Summary summary;
    bool any = false;
    for (auto it = count.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int n = match.captured(2).toInt();
        const QString what = match.captured(1);
        if (what == QStringLiteral("上传"))
            summary.uploaded = n;
        else if (what == QStringLiteral("下载"))
            summary.downloaded = n;
        else if (what == QStringLiteral("删除"))
            summary.deleted = n;
        else
            summary.conflicts = n;
        any = true;
    }
    // A line whose counts are all zero still gives a summary, since the flag records that a count
    // was matched, not that it was above zero.
    if (!any)
        return std::nullopt;
    return summary;
}

QString reasonOf(const QByteArray& standardError) {
    constexpr int kMostChars = 300; // one line of the window's text, not a dump
    const QStringList lines = QString::fromUtf8(standardError).split(QLatin1Char('\n'));
    // trimmed() also drops a carriage return, so a blank line ending in one is passed over; a line
    // of 305 characters comes out as its first 300 plus the ellipsis.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            return line.size() > kMostChars ? line.left(kMostChars) + QStringLiteral("…") : line;
    }
    return {};
}

} // namespace calsync
