// chengxing-calendar-sync: the CalDAV accounts and their sync, in a process of its own so
// that the window program never loads the network and keyring libraries. Passwords come
// only on standard input.
#include "agenda/store/EventStore.h"
#include "caldav/Discovery.h"
#include "caldav/Keyring.h"
#include "caldav/Sync.h"
#include "caldav/SyncState.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace {

using namespace caldav;

// Runs one command per process: main parses the command line into Arguments, the first plain word
// picks the command, and the Status that command returns becomes the exit code. Results go to
// standard output as one line, problems to standard error. Discovering and adding an account both
// go through discoverOrSay; the commands that deal with stored accounts share the list in
// SyncFolder. A sync holds SyncLock while it takes the accounts in their stored order, and one
// account's failure does not stop the next.
enum Status {
    kOk = 0,
    kOther = 1,
    kAuthentication = 2,
    kCertificate = 3,
    kNoKeyring = 4,
    kDeletionsRefused = 5,
};

// Written as UTF-8 whatever the locale, and flushed so that a program reading through a pipe gets
// each line as it is said.
void say(std::FILE* to, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), to);
    std::fflush(to);
}

// "alice@dav.example.org", with the port when the address names one.
QString ownerOf(const QString& user, const QString& url) {
    // QUrl::port() is -1 when the address names no port, so only an explicit one is shown: user
    // alice on port 8443 gives "alice@host:8443".
    QUrl address(url);
    return QStringLiteral("%1@%2").arg(
        user, address.port() > 0 ? QStringLiteral("%1:%2").arg(address.host()).arg(address.port())
                                 : address.host());
}

// The same server whatever the path discovery ended on (scheme, host and port).
bool sameServer(const QString& a, const QString& b) {
    QUrl x(a), y(b);
    // A missing port counts as the scheme's own, so an https address without a port equals the
    // same one with :443, while http and https on one host stay different servers.
    return x.scheme() == y.scheme() && x.host().compare(y.host(), Qt::CaseInsensitive) == 0 &&
           x.port(x.scheme() == QLatin1String("http") ? 80 : 443) ==
               y.port(y.scheme() == QLatin1String("http") ? 80 : 443);
}

// Storing, reading and removing a password all build their entry here, so the three agree on it
// only while the account's id, user and address stay as saved.
KeyringEntry entryOf(const Account& account) {
    return {account.id, ownerOf(account.user, account.url)};
}

// Failures without a code of their own share kOther; a new Failure value lands there too until it
// gets a case.
int statusOf(Failure failure) {
    switch (failure) {
    case Failure::None:
        return kOk;
    case Failure::Authentication:
        return kAuthentication;
    case Failure::Certificate:
        return kCertificate;
    case Failure::Refused:
        return kDeletionsRefused;
    default:
        return kOther;
    }
}

// getline takes off the newline but leaves the '\r' of a CRLF ending, which would otherwise become
// part of the password. Spaces are kept, since a password may hold them. At end of input the
// result is an empty string.
QString readLine() {
    std::string line;
    std::getline(std::cin, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return QString::fromStdString(line);
}

// The values of --name options, and the words without one.
struct Arguments {
    // A multimap, because --calendar may be given several times.
    std::multimap<QString, QString> options;
    QStringList words;
    // An absent option and one given an empty value look alike to callers that test isEmpty(). For
    // a repeated name find() may return any of the values, so this suits options given once.
    QString option(const QString& name) const {
        auto it = options.find(name);
        return it == options.end() ? QString() : it->second;
    }
    // Equal keys keep their insertion order, so the values come back as they stood on the command
    // line.
    QStringList all(const QString& name) const {
        QStringList out;
        for (auto [it, end] = options.equal_range(name); it != end; ++it)
            out << it->second;
        return out;
    }
};

// "sync --idle-timeout 30 --allow-emptied" gives the words [sync] and the options
// --idle-timeout=30 and --allow-emptied=1. An option standing last with no value after it falls
// through to the words.
Arguments parse(const QStringList& args) {
    Arguments out;
    for (int i = 0; i < args.size(); ++i) {
        // Flags without a value have to be listed here: any other "--" word takes the next
        // argument as its value, even one that starts with "--" itself.
        if (args[i] == QLatin1String("--password-stdin") ||
            args[i] == QLatin1String("--allow-emptied"))
            out.options.insert({args[i], QStringLiteral("1")});
        else if (args[i].startsWith(QLatin1String("--")) && i + 1 < args.size()) {
            out.options.insert({args[i], args[i + 1]});
            ++i;
        } else
            out.words << args[i];
    }
    return out;
}

// --max-answer-mb N and --idle-timeout SECONDS, for servers and links the defaults do
// not fit; nonsense leaves the default.
Limits limitsOf(const Arguments& args) {
    // Starts from the defaults and replaces a limit only when its option parses and is in range;
    // an absent option is an empty string, which fails to parse.
    Limits limits;
    bool ok = false;
    // Read as 64 bits because the shift to bytes needs them: the largest accepted value, 4096,
    // becomes 4294967296, which a 32-bit int cannot hold.
    qint64 megabytes = args.option(QStringLiteral("--max-answer-mb")).toLongLong(&ok);
    if (ok && megabytes > 0 && megabytes <= 4096)
        limits.maxAnswerBytes = megabytes << 20;
    // toInt sets ok afresh, so a bad size above does not spoil a good timeout here.
    int seconds = args.option(QStringLiteral("--idle-timeout")).toInt(&ok);
    if (ok && seconds > 0 && seconds <= 3600)
        limits.idleSeconds = seconds;
    return limits;
}

// Answers an empty QUrl, whose isValid() is false, for whatever cannot be used; discoverOrSay
// relies on that.
QUrl addressOf(const QString& text) {
    // A bare host name means https: plain http only when asked for by name.
    QString given = text.trimmed();
    // The scheme is put in front first because fromUserInput would itself choose http for a bare
    // host name.
    QUrl url = QUrl::fromUserInput(
        given.contains(QLatin1String("://")) ? given : QStringLiteral("https://") + given);
    // A password typed into the address would be stored and printed with it.
    url.setUserInfo(QString());
    return url.isValid() &&
                   (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
               ? url
               : QUrl();
}

// On failure the message has already been said and *status holds the exit code, so callers just
// return it. On success *status is left untouched, which is why they start it at kOk.
std::optional<Discovered> discoverOrSay(const Arguments& args, const QString& password,
                                        int* status) {
    QUrl url = addressOf(args.option(QStringLiteral("--url")));
    if (!url.isValid() || args.option(QStringLiteral("--user")).isEmpty()) {
        say(stderr, QStringLiteral("需要服务器地址（http:// 或 https://）和用户名"));
        *status = kOther;
        return std::nullopt;
    }
    DavClient client(args.option(QStringLiteral("--user")), password, limitsOf(args));
    DiscoveryResult result = discover(client, url);
    if (!result.found) {
        say(stderr, result.error);
        *status = statusOf(result.failure);
    }
    return result.found;
}

// The password is the first line of standard input. Nothing is saved: the answer is for the caller
// to choose calendars from.
int discoverCommand(const Arguments& args) {
    int status = kOk;
    std::optional<Discovered> found = discoverOrSay(args, readLine(), &status);
    if (!found)
        return status;
    QJsonArray calendars;
    for (const CalendarInfo& c : found->calendars)
        calendars.append(QJsonObject{
            {"href", c.href}, {"name", c.name}, {"colour", c.colour}, {"lunar", c.lunar}});
    // The address is the one discovery ended on, which may differ from what was typed; "insecure"
    // lets the caller give its own warning.
    QJsonObject out{{"url", found->url.toString()},
                    {"principal", found->principal},
                    {"home", found->home},
                    {"insecure", found->insecure},
                    {"calendars", calendars}};
    say(stdout, QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
    return kOk;
}

// Everything that can refuse the account (discovery, the choice of calendars, the default, a clash
// with a stored account) comes before the first write, so a refusal leaves the account file and
// the keyring as they were.
int addAccountCommand(const Arguments& args, const SyncFolder& folder) {
    QString password = readLine();
    int status = kOk;
    std::optional<Discovered> found = discoverOrSay(args, password, &status);
    if (!found)
        return status;
    if (found->insecure)
        say(stderr, QStringLiteral("警告：%1 是不加密的 http 地址，密码和日程在网络上以明文传送")
                        .arg(found->url.toString()));
    Account account;
    // The first eight characters of a UUID are hex digits before its first dash, so the id holds
    // no slash and can name the account's folder.
    account.id = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    account.url = found->url.toString();
    account.user = args.option(QStringLiteral("--user"));
    for (const QString& href : args.all(QStringLiteral("--calendar"))) {
        auto it = std::find_if(found->calendars.begin(), found->calendars.end(),
                               [&](const CalendarInfo& c) {
                                   // A missing final slash is forgiven: "/cal/work" finds
                                   // "/cal/work/". The server's entry is what gets stored, so
                                   // later comparisons of hrefs see one spelling.
                                   return c.href == href || c.href == href + QLatin1Char('/');
                               });
        if (it == found->calendars.end()) {
            say(stderr, QStringLiteral("服务器上没有日历 %1").arg(href));
            return kOther;
        }
        account.calendars.push_back(*it);
    }
    // None chosen (the main program's --add-account): every calendar of events there.
    if (args.all(QStringLiteral("--calendar")).isEmpty())
        account.calendars = found->calendars;
    if (account.calendars.empty()) {
        say(stderr, QStringLiteral("服务器上没有可以存放日程的日历"));
        return kOther;
    }
    // Without --default the first calendar wins, since defaultCalendar is no longer empty after
    // it. With --default only a chosen calendar can match, so a name outside the choice leaves it
    // empty and is refused below.
    QString wanted = args.option(QStringLiteral("--default"));
    for (const CalendarInfo& c : account.calendars)
        if (wanted.isEmpty() ? account.defaultCalendar.isEmpty()
                             : c.href == wanted || c.href == wanted + QLatin1Char('/'))
            account.defaultCalendar = c.href;
    if (account.defaultCalendar.isEmpty()) {
        say(stderr, QStringLiteral("新日程所用的日历（--default）须是所选日历之一"));
        return kOther;
    }
    QString error;
    // A missing account file gives an empty list and no error, so the first account passes here.
    // An unreadable file must stop the command, or the save below would replace it with this one
    // account.
    std::vector<Account> accounts = folder.accounts(&error);
    if (!error.isEmpty()) {
        say(stderr, error);
        return kOther;
    }
    // Two accounts of one login syncing the same calendar would each take the other's
    // uploads for changes made elsewhere; one login with calendars apart is two accounts.
    for (const Account& other : accounts) {
        if (other.user != account.user || !sameServer(other.url, account.url))
            continue;
        // One shared calendar is enough to refuse the whole new account; nothing is trimmed from
        // the choice.
        for (const CalendarInfo& mine : account.calendars)
            for (const CalendarInfo& theirs : other.calendars)
                if (mine.href == theirs.href) {
                    say(stderr, QStringLiteral("已有这个账户（%1，编号 %2），日历 %3 已在同步")
                                    .arg(ownerOf(other.user, other.url), other.id, mine.href));
                    return kOther;
                }
    }
    accounts.push_back(account);
    if (!folder.saveAccounts(accounts, &error)) {
        say(stderr, error);
        return kOther;
    }
    // The id is printed once the account is saved and before the keyring is tried. If the keyring
    // fails, the caller still has the id it needs to hand the password to sync on standard input.
    say(stdout, account.id);
    if (storePassword(entryOf(account), password, &error) != KeyringResult::Done) {
        say(stderr, QStringLiteral("账户已保存，但密码未保存：%1").arg(error));
        return kNoKeyring;
    }
    return kOk;
}

// Lists the accounts as JSON. The keyring is asked for each password only to learn whether it can
// be had; the password itself is not put in the answer.
int accountsCommand(const SyncFolder& folder) {
    QString error;
    std::vector<Account> accounts = folder.accounts(&error);
    if (!error.isEmpty()) {
        say(stderr, error);
        return kOther;
    }
    QJsonArray out;
    for (const Account& account : accounts) {
        QJsonArray calendars;
        for (const CalendarInfo& c : account.calendars)
            calendars.append(QJsonObject{{"href", c.href}, {"name", c.name}, {"colour", c.colour}});
        QString password;
        // Any result but Done counts, so this is also true when the keyring itself cannot be used.
        bool needsPassword =
            readPassword(entryOf(account), &password, &error) != KeyringResult::Done;
        out.append(QJsonObject{{"id", account.id},
                               {"url", account.url},
                               {"user", account.user},
                               {"calendars", calendars},
                               {"default", account.defaultCalendar},
                               {"lastSync", account.lastSync},
                               {"lastError", account.lastError},
                               {"needsPassword", needsPassword}});
    }
    say(stdout, QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
    return kOk;
}

int removeAccountCommand(const Arguments& args, const SyncFolder& folder) {
    if (args.words.size() < 2) {
        say(stderr, QStringLiteral("需要账户编号"));
        return kOther;
    }
    // words[0] is the command itself, so the id is the second word.
    QString id = args.words[1];
    QString error;
    std::vector<Account> accounts = folder.accounts(&error);
    auto found = std::find_if(accounts.begin(), accounts.end(),
                              [&](const Account& a) { return a.id == id; });
    if (found == accounts.end()) {
        say(stderr, QStringLiteral("没有账户 %1").arg(id));
        return kOther;
    }
    // Built before the erase, which invalidates `found`; the keyring entry is still needed at the
    // end.
    const KeyringEntry entry = entryOf(*found);
    accounts.erase(found);
    if (!folder.saveAccounts(accounts, &error)) {
        say(stderr, error);
        return kOther;
    }
    // Comes after the list is saved: if that save fails, the account is still listed and keeps its
    // state and password.
    folder.removeAccountState(id);
    removePassword(entry, &error); // an entry already gone, or no keyring, leaves nothing to remove
    return kOk;
}

// One sync at a time: the window's timer and a script may start one together. The kernel's
// lock (flock) ends with its process, so a killed run leaves nothing to wait for (a lock
// file's owner written after the file, as QLockFile does, can be cut off by a kill).
class SyncLock {
public:
    // O_CLOEXEC keeps the descriptor out of programs started from here, which could otherwise hold
    // the lock after this process ends. If the open fails, fd_ is negative and wait() gives up at
    // once.
    explicit SyncLock(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    // Closing the descriptor releases the lock; the file itself stays for the next run.
    ~SyncLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor, and so drop the lock while the other object still
    // counted on it.
    SyncLock(const SyncLock&) = delete;
    SyncLock& operator=(const SyncLock&) = delete;

    // Tries without blocking every tenth of a second, the first time at once: wait(60) makes up to
    // 601 tries, about a minute. False means either that time ran out or that the lock file could
    // not be opened.
    bool wait(int seconds) {
        for (int tries = 0; fd_ >= 0 && tries <= seconds * 10; ++tries) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
                return true;
            ::usleep(100000);
        }
        return false;
    }

private:
    int fd_;
};

int syncCommand(const Arguments& args, const SyncFolder& folder) {
    std::map<QString, QString> given;
    // One line per account, the id, a tab, then the password. Reading goes on to the end of input,
    // so the caller has to close its end before the sync starts.
    if (args.options.count(QStringLiteral("--password-stdin"))) {
        std::string line;
        while (std::getline(std::cin, line)) {
            QString text = QString::fromStdString(line).remove(QLatin1Char('\r'));
            // Only the first tab separates, so a password may contain tabs itself. A line with no
            // tab, or with nothing before it, is ignored.
            int tab = text.indexOf(QLatin1Char('\t'));
            if (tab > 0)
                given[text.left(tab)] = text.mid(tab + 1);
        }
    }
    QString error;
    std::vector<Account> accounts = folder.accounts(&error);
    if (!error.isEmpty()) {
        say(stderr, error);
        return kOther;
    }
    if (accounts.empty()) {
        say(stderr, QStringLiteral("还没有同步账户"));
        return kOther;
    }
    // Held until the function returns, so it also covers writing the times and errors back at the
    // end.
    SyncLock lock(folder.directory() + QStringLiteral("/sync.lock"));
    if (!lock.wait(60)) {
        say(stderr, QStringLiteral("另一次同步正在进行"));
        return kOther;
    }
    EventStore store(EventStore::defaultDirectory());
    SyncCounts total;
    int status = kOk;
    QStringList failures;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        Account& account = accounts[i];
        QString password;
        // A password given on standard input wins, and the keyring is then not asked for that
        // account.
        if (auto it = given.find(account.id); it != given.end()) {
            password = it->second;
        } else if (readPassword(entryOf(account), &password, &error) != KeyringResult::Done) {
            account.lastError =
                QStringLiteral("没有密码：%1")
                    .arg(error.isEmpty() ? QStringLiteral("密钥环中没有这个账户的密码") : error);
            failures << QStringLiteral("%1@%2：%3")
                            .arg(account.user, QUrl(account.url).host(), account.lastError);
            // The first failure decides the exit code. If one account lacks a password and a later
            // one has a certificate failure, the exit is 4, and the message names both.
            status = status == kOk ? kNoKeyring : status;
            continue;
        }
        // Built anew for each account from the states on disk, so it includes what was saved for
        // the others earlier in this run.
        std::set<std::string> ownedElsewhere;
        for (const Account& other : accounts)
            if (other.id != account.id)
                for (const auto& [uid, item] : folder.state(other.id).items)
                    ownedElsewhere.insert(uid);
        DavClient client(account.user, password, limitsOf(args));
        SyncOptions options;
        options.allowEmptied = args.options.count(QStringLiteral("--allow-emptied")) > 0;
        // i == 0 makes the first stored account the one that takes new events. If it was skipped
        // for want of a password, no other account takes them in this run.
        SyncOutcome outcome =
            syncAccount(account, client, store, folder, i == 0, ownedElsewhere, options);
        total.uploaded += outcome.counts.uploaded;
        total.downloaded += outcome.counts.downloaded;
        total.removed += outcome.counts.removed;
        total.conflicts += outcome.counts.conflicts;
        for (const QString& skipped : outcome.skipped)
            say(stderr, skipped);
        account.lastError = outcome.error;
        if (outcome.failure == Failure::None) {
            // Moved on only by a run without failure, so after a failed one lastSync still tells
            // when the account last went through, beside the new lastError.
            account.lastSync = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        } else {
            failures << QStringLiteral("%1@%2：%3")
                            .arg(account.user, QUrl(account.url).host(), outcome.error);
            if (status == kOk)
                status = statusOf(outcome.failure);
        }
    }
    // Only the times and errors change here; the accounts are read again so that one
    // added or removed meanwhile stays as it is.
    std::vector<Account> current = folder.accounts(&error);
    // Matched by id: an account added meanwhile has no match and keeps its values, and one removed
    // meanwhile is not brought back.
    for (Account& account : current)
        for (const Account& synced : accounts)
            if (synced.id == account.id) {
                account.lastSync = synced.lastSync;
                account.lastError = synced.lastError;
            }
    folder.saveAccounts(current, &error);
    // The summary is printed only when every account went through; otherwise the failures are
    // joined into one line.
    if (status != kOk) {
        say(stderr, QStringLiteral("同步失败：%1").arg(failures.join(QStringLiteral("；"))));
        return status;
    }
    say(stdout, summaryOf(total));
    return kOk;
}

int usage() {
    say(stderr,
        QStringLiteral(
            "用法：chengxing-calendar-sync discover|add-account|accounts|remove-account|sync …"));
    return kOther;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // These names are part of the path AppDataLocation gives, so they must be set before
    // SyncFolder::defaultDirectory() is called; changing them would make the program look for its
    // accounts elsewhere.
    QCoreApplication::setOrganizationName(QStringLiteral("Calendar"));
    QCoreApplication::setApplicationName(QStringLiteral("Calendar"));
    Arguments args = parse(QCoreApplication::arguments().mid(1));
    if (args.words.isEmpty())
        return usage();
    SyncFolder folder(SyncFolder::defaultDirectory());
    const QString command = args.words.front();
    if (command == QLatin1String("discover"))
        return discoverCommand(args);
    if (command == QLatin1String("add-account"))
        return addAccountCommand(args, folder);
    if (command == QLatin1String("accounts"))
        return accountsCommand(folder);
    if (command == QLatin1String("remove-account"))
        return removeAccountCommand(args, folder);
    if (command == QLatin1String("sync"))
        return syncCommand(args, folder);
    // An unknown command gets the same usage line and exit code as none at all.
    return usage();
}
