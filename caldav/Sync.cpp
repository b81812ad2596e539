// The sync of one account.
#include "caldav/Sync.h"

#include "agenda/Ical.h"
#include "agenda/PortableForm.h"
#include "caldav/Merge.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace caldav {
namespace {

constexpr std::size_t kBatch = 8;     // requests side by side
constexpr std::size_t kMultiget = 50; // hrefs per calendar-multiget
// Deleting more than half of a calendar's events in one run is refused from this many on:
// one of two, or two of three, is an ordinary day's work.
constexpr int kMassDeletionFloor = 3;

// An event as it was read here, with the digest of its file's bytes. Whether it was changed since
// the last sync is decided by the digest, not by comparing events.
struct Local {
    agenda::Event event;
    QByteArray digest;
};

// One item as the server sent it. The text is kept raw because it is stored unchanged as the base;
// the ETag is empty when the answer carried none.
struct Remote {
    QString href;
    QByteArray etag;
    QByteArray text;
};

bool succeeded(int status) {
    return status >= 200 && status < 300;
}

bool isGoneStatus(int status) {
    return status == 404 || status == 410;
}

bool sameCollection(const QString& a, const QString& b) {
    auto trimmed = [](const QString& href) {
        return href.endsWith(QLatin1Char('/')) ? href.chopped(1) : href;
    };
    return trimmed(a) == trimmed(b);
}

QString calendarName(const CalendarInfo& calendar) {
    return calendar.name.isEmpty() ? calendar.href
                                   : QStringLiteral("“%1”（%2）").arg(calendar.name, calendar.href);
}

bool isCollectionGone(const CalendarInfo& calendar, const DavResponse& response) {
    return sameCollection(response.href, calendar.href) && isGoneStatus(response.status);
}

// A calendar deleted on the server: the collection's own answer is 404 or 410, or a
// multistatus whose entry for the collection itself says so (Xandikos answers 207).
bool saysGone(const CalendarInfo& calendar, const HttpReply& reply,
              const std::optional<Multistatus>& answer) {
    if (isGoneStatus(reply.status))
        return true;
    if (answer)
        for (const DavResponse& response : answer->responses)
            if (isCollectionGone(calendar, response))
                return true;
    return false;
}

class AccountSync {
public:
    AccountSync(const Account& account, DavClient& client, const EventStore& store,
                const SyncFolder& folder, bool takesNewEvents,
                const std::set<std::string>& ownedElsewhere, const SyncOptions& options)
        : account_(account), client_(client), store_(store), folder_(folder),
          takesNewEvents_(takesNewEvents), ownedElsewhere_(ownedElsewhere), options_(options),
          state_(folder.state(account.id)), uploads_(folder.uploads(account.id)) {}

    SyncOutcome run() {
        if (!loadLocal())
            return outcome_;
        for (const CalendarInfo& calendar : account_.calendars) {
            if (!pullCalendar(calendar))
                return outcome_;
        }
        if (!loadLocal())
            return outcome_;
        pushLocal();
        // Every upload's outcome is in the state now.
        QString error;
        if (outcome_.failure == Failure::None && saveState())
            folder_.saveUploads(account_.id, {}, &error);
        return outcome_;
    }

private:
    // --- the two sides ---------------------------------------------------------------

    std::optional<QByteArray> fileDigest(const std::string& uid) const {
        QFile file(store_.fileOf(uid));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return digestOf(file.readAll());
    }

    // False when the folder cannot be read as one: its events would all look deleted here.
    bool loadLocal() {
        local_.clear();
        QFileInfo folder(store_.directory());
        if (folder.exists() &&
            (!folder.isDir() || !folder.isReadable() || !folder.isExecutable())) {
            fail(Failure::Network, QStringLiteral("无法读出本机的日程文件夹 %1：同步没有进行")
                                       .arg(store_.directory()));
            return false;
        }
        // Each digest from the bytes its event was read from: a file read again could hold
        // an edit made meanwhile, which would then count as uploaded with the old event.
        EventStore::Loaded loaded = store_.load(EventStore::Files::Keep);
        for (std::size_t i = 0; i < loaded.events.size(); ++i) {
            std::string uid = loaded.events[i].uid;
            local_[uid] = {std::move(loaded.events[i]), digestOf(loaded.files[i])};
        }
        return true;
    }

    // A file here that cannot be read is not a deletion: it stays, and so does the
    // server's copy.
    bool unreadableHere(const std::string& uid) const {
        return !local_.count(uid) && QFileInfo::exists(store_.fileOf(uid));
    }

    // Writes the event here; the digest of its file, or none (and the reason noted).
    // None, too, when the file changed since this run read it: an edit made here during
    // the sync is never overwritten, and the next run takes it as any other.
    std::optional<QByteArray> writeLocal(const agenda::Event& event) {
        if (!unchangedSinceRead(event.uid))
            return std::nullopt;
        QString error;
        QByteArray written;
        if (!store_.save(event, &error, &written)) {
            fail(Failure::Network, error);
            return std::nullopt;
        }
        // What was written, not the file read back: an edit made just after is not this.
        QByteArray digest = digestOf(written);
        local_[event.uid] = {event, digest};
        return digest;
    }

    bool unchangedSinceRead(const std::string& uid) const {
        auto read = local_.find(uid);
        std::optional<QByteArray> now = fileDigest(uid);
        // An event unknown at reading time must still have no file; a known one must have the same
        // bytes. A file deleted since counts as changed, because an absent digest equals no stored
        // one.
        return read == local_.end() ? !now : now == read->second.digest;
    }

    QUrl urlOf(const QString& path) const {
        QUrl url(account_.url);
        // Scheme, host and port come from the account's address. The path is taken as decoded
        // text, so a percent sign in it is a plain character and not the start of an escape.
        url.setPath(path, QUrl::DecodedMode);
        url.setQuery(QString());
        return url;
    }

    // The pointer leads into the account's own list; it is null for a calendar the account no
    // longer has.
    const CalendarInfo* calendarOf(const QString& href) const {
        for (const CalendarInfo& c : account_.calendars)
            if (c.href == href)
                return &c;
        return nullptr;
    }

    // `server`: the server's copy this one replaces, if any.
    QByteArray serverText(const agenda::Event& event, const QString& calendar,
                          const std::optional<agenda::Event>& server) const {
        const CalendarInfo* info = calendarOf(calendar);
        return QByteArray::fromStdString(agenda::writeCalendar(
            {agenda::toPortableForm(stamped(event, server), info && info->lunar)}));
    }

    static int sequenceOf(const agenda::Event& event) {
        return std::atoi(agenda::keptValue(event.details, "SEQUENCE").c_str());
    }

    // Each upload is stamped when it is sent (DTSTAMP), and a change to what the server
    // had counts up its SEQUENCE (RFC 5545), so other clients take it as the newer one.
    static agenda::Event stamped(agenda::Event event, const std::optional<agenda::Event>& server) {
        auto named = [](const char* name) {
            return [name](const std::string& line) {
                std::size_t n = std::char_traits<char>::length(name);
                return line.size() > n && line.compare(0, n, name) == 0 &&
                       (line[n] == ':' || line[n] == ';');
            };
        };
        std::vector<std::string>& kept = event.details.keptLines;
        std::erase_if(kept, named("DTSTAMP")); // written as now
        if (server && !sameEvent(*server, event)) {
            int next = std::max(sequenceOf(event), sequenceOf(*server)) + 1;
            std::erase_if(kept, named("SEQUENCE"));
            kept.push_back("SEQUENCE:" + std::to_string(next));
        }
        return event;
    }

    static std::optional<agenda::Event> eventOf(const QByteArray& text) {
        agenda::Reading reading =
            agenda::readCalendar(std::string_view(text.constData(), text.size()));
        if (reading.events.size() != 1)
            return std::nullopt;
        return agenda::fromPortableForm(reading.events.front());
    }

    // No stored base and an unreadable one give the same answer, and merge() then counts every
    // difference as a conflict.
    std::optional<agenda::Event> baseOf(const std::string& uid) const {
        std::optional<QByteArray> text = folder_.base(account_.id, uid);
        return text ? eventOf(*text) : std::nullopt;
    }

    // The first failure is kept, since later ones are often its consequences. Other steps look at
    // outcome_.failure to decide whether to go on.
    void fail(Failure failure, const QString& error) {
        if (outcome_.failure == Failure::None) {
            outcome_.failure = failure;
            outcome_.error = error;
        }
    }

    void failOn(const HttpReply& reply, const QString& what) {
        // A reply can arrive without a transport failure and still have an unwanted status; it is
        // then filed as Network, so the run does not pass for a success. Sign-in and certificate
        // errors keep their own wording.
        fail(reply.failure == Failure::None ? Failure::Network : reply.failure,
             reply.failure == Failure::Authentication || reply.failure == Failure::Certificate
                 ? reply.error
                 : describeFailure(reply, what));
    }

    bool saveState() {
        QString error;
        if (folder_.saveState(account_.id, state_, &error))
            return true;
        fail(Failure::Network, error);
        return false;
    }

    // Records the server's copy as the base both sides now share.
    void record(const std::string& uid, const QString& calendar, const Remote& remote,
                const QByteArray& digest) {
        QString error;
        if (!folder_.saveBase(account_.id, uid, remote.text, &error))
            fail(Failure::Network, error);
        // The ETag becomes the condition of the next upload or removal, and the digest is what the
        // local file is compared with to find later edits.
        state_.items[uid] = {calendar, remote.href, remote.etag, digest};
    }

    // State and base go together, so an event that turns up later with the same uid starts without
    // a past.
    void forget(const std::string& uid) {
        state_.items.erase(uid);
        folder_.removeBase(account_.id, uid);
    }

    // --- the server's changes ---------------------------------------------------------

    struct Changes {
        std::map<QString, QByteArray> changed; // href → ETag
        std::set<QString> gone;
        QString token;
        QString ctag;
        bool complete = false;   // a listing of everything, not the changes since a token
        std::size_t members = 0; // items the complete listing holds
    };

    // Looking an item up by href is needed because a removal on the server names only the href,
    // while the state is keyed by uid.
    std::map<QString, std::string> uidsByHref(const QString& calendar) const {
        std::map<QString, std::string> out;
        for (const auto& [uid, item] : state_.items)
            if (item.calendar == calendar)
                out[item.href] = uid;
        return out;
    }

    // Leaves out the calendar itself, which servers may list among its members, and collections
    // inside it, whose paths end in a slash.
    bool isMember(const QString& href, const QString& calendar) const {
        return href != calendar && href.startsWith(calendar) && !href.endsWith(QLatin1Char('/'));
    }

    // sync-collection from the stored token (an empty one lists everything); none when the
    // server does not do it or no longer knows the token.
    std::optional<Changes> collectionChanges(const CalendarInfo& calendar, const QString& token) {
        HttpReply reply;
        Changes changes;
        std::map<QString, std::string> known = uidsByHref(calendar.href);
        std::set<QString> listedKnown;
        bool selfGone = false;
        bool read = client_.eachResponse(
            "REPORT", urlOf(calendar.href), 0, syncCollectionBody(token), &reply,
            [&](DavResponse&& response) {
                selfGone = selfGone || isCollectionGone(calendar, response);
                if (!isMember(response.href, calendar.href))
                    return;
                const XmlNode* etag = response.prop(kDav, QStringLiteral("getetag"));
                auto uid = known.find(response.href);
                if (response.status == 404 || !etag) {
                    if (uid != known.end())
                        changes.gone.insert(response.href);
                    return;
                }
                ++changes.members;
                if (uid != known.end())
                    listedKnown.insert(response.href);
                if (uid == known.end() || state_.items[uid->second].etag != etag->text.toUtf8())
                    changes.changed[response.href] = etag->text.toUtf8();
            },
            &changes.token);
        // A 404 alone may be a server without sync-collection: the listing decides then.
        if (read && selfGone) {
            calendarGone(calendar);
            return std::nullopt;
        }
        if (!read) {
            if (reply.failure != Failure::None)
                failOn(reply, QStringLiteral("无法取得日历的变化"));
            return std::nullopt;
        }
        // Without a token the answer lists everything: what it leaves out is gone.
        if (token.isEmpty()) {
            changes.complete = true;
            for (const auto& [href, uid] : known)
                if (!listedKnown.count(href))
                    changes.gone.insert(href);
        }
        return changes;
    }

    // Every ETag of the calendar (servers without sync-collection), skipped while the
    // ctag says nothing changed.
    std::optional<Changes> listingChanges(const CalendarInfo& calendar) {
        Changes changes;
        HttpReply reply;
        std::optional<Multistatus> ctag = client_.multistatus(
            "PROPFIND", urlOf(calendar.href), 0,
            propfindBody({{kCalendarServer, QStringLiteral("getctag")}}), &reply);
        if (saysGone(calendar, reply, ctag)) {
            calendarGone(calendar);
            return std::nullopt;
        }
        if (ctag && !ctag->responses.empty())
            if (const XmlNode* value =
                    ctag->responses.front().prop(kCalendarServer, QStringLiteral("getctag")))
                changes.ctag = value->text;
        const CalendarState& known = state_.calendars[calendar.href];
        if (!changes.ctag.isEmpty() && changes.ctag == known.ctag)
            return changes;
        std::map<QString, std::string> byHref = uidsByHref(calendar.href);
        std::set<QString> listedKnown;
        bool selfGone = false;
        QString unusedToken;
        bool read = client_.eachResponse(
            "PROPFIND", urlOf(calendar.href), 1, propfindBody({{kDav, QStringLiteral("getetag")}}),
            &reply,
            [&](DavResponse&& response) {
                selfGone = selfGone || isCollectionGone(calendar, response);
                const XmlNode* etag = response.prop(kDav, QStringLiteral("getetag"));
                if (!isMember(response.href, calendar.href) || !etag)
                    return;
                ++changes.members;
                auto uid = byHref.find(response.href);
                if (uid != byHref.end())
                    listedKnown.insert(response.href);
                if (uid == byHref.end() || state_.items[uid->second].etag != etag->text.toUtf8())
                    changes.changed[response.href] = etag->text.toUtf8();
            },
            &unusedToken);
        if (isGoneStatus(reply.status) || (read && selfGone)) {
            calendarGone(calendar);
            return std::nullopt;
        }
        if (!read) {
            failOn(reply, QStringLiteral("无法列出日历中的日程"));
            return std::nullopt;
        }
        changes.complete = true;
        for (const auto& [href, uid] : byHref)
            if (!listedKnown.count(href))
                changes.gone.insert(href);
        return changes;
    }

    void calendarGone(const CalendarInfo& calendar) {
        fail(Failure::Network, QStringLiteral("服务器上已没有日历%1：本机的日程一个也没有删除")
                                   .arg(calendarName(calendar)));
    }

    // Deletions that are more likely a server reset, a calendar re-created or a folder
    // lost than the user's doing are refused until asked for: nothing is deleted then.
    bool deletionsBelievable(int deleting, int of, bool emptied, const QString& refusal) {
        if (options_.allowEmptied || deleting == 0)
            return true;
        if (!emptied && !(deleting >= kMassDeletionFloor && deleting * 2 > of))
            return true;
        fail(Failure::Refused,
             refusal + QStringLiteral("。若确是有意删除的，请运行 "
                                      "chengxing-calendar --sync --allow-emptied"));
        return false;
    }

    // The local events the server's removals would delete here, checked before any is.
    bool removalsBelievable(const CalendarInfo& calendar, const Changes& changes) {
        std::map<QString, std::string> byHref = uidsByHref(calendar.href);
        int here = 0;
        int deleting = 0;
        for (const auto& [href, uid] : byHref) {
            auto local = local_.find(uid);
            if (local == local_.end())
                continue;
            ++here;
            if (changes.gone.count(href) && local->second.digest == state_.items[uid].localDigest)
                ++deleting;
        }
        bool emptied = changes.complete && changes.members == 0;
        QString refusal =
            emptied ? QStringLiteral("服务器上的日历%1已空，本机有它的 %2 个日程：为防误删，"
                                     "本机的一个也没有删除")
                          .arg(calendarName(calendar))
                          .arg(here)
                    : QStringLiteral("服务器上的日历%1少了本机 %2 个日程中的 %3 个：为防误删，"
                                     "本机的一个也没有删除")
                          .arg(calendarName(calendar))
                          .arg(here)
                          .arg(deleting);
        return deletionsBelievable(deleting, here, emptied, refusal);
    }

    std::vector<Remote> fetch(const CalendarInfo& calendar, const std::vector<QString>& hrefs,
                              std::set<QString>* gone, std::size_t batch = kMultiget) {
        std::vector<Remote> out;
        for (std::size_t i = 0; i < hrefs.size(); i += batch) {
            std::vector<QString> chunk(hrefs.begin() + i,
                                       hrefs.begin() + std::min(hrefs.size(), i + batch));
            HttpReply reply;
            std::optional<Multistatus> answer =
                client_.multistatus("REPORT", urlOf(calendar.href), 1, multigetBody(chunk), &reply);
            if (!answer && reply.tooLarge && chunk.size() > 1) {
                // One item too large must not hold up the others: each asked for alone.
                std::vector<Remote> one = fetch(calendar, chunk, gone, 1);
                out.insert(out.end(), one.begin(), one.end());
                if (outcome_.failure != Failure::None)
                    return out;
                continue;
            }
            if (!answer && reply.tooLarge) {
                outcome_.skipped << QStringLiteral("服务器上的 %1 超过 %2 MB，未同步")
                                        .arg(chunk.front())
                                        .arg(client_.limits().maxAnswerBytes >> 20);
                continue;
            }
            if (!answer) {
                failOn(reply, QStringLiteral("无法取得日程"));
                return out;
            }
            for (const DavResponse& response : answer->responses) {
                const XmlNode* data = response.prop(kCalDav, QStringLiteral("calendar-data"));
                const XmlNode* etag = response.prop(kDav, QStringLiteral("getetag"));
                if (response.status == 404 || !data) {
                    if (gone)
                        gone->insert(response.href);
                    continue;
                }
                out.push_back({response.href, etag ? etag->text.toUtf8() : QByteArray(),
                               data->text.toUtf8()});
            }
        }
        return out;
    }

    std::optional<Remote> get(const QString& href) {
        HttpReply reply = client_.send({"GET", urlOf(href), {}, {}});
        if (!succeeded(reply.status)) {
            // An item that is not there gives no result but is no failure; other statuses are
            // noted.
            if (reply.status != 404)
                failOn(reply, QStringLiteral("无法取得日程"));
            return std::nullopt;
        }
        return Remote{href, reply.etag, reply.body};
    }

    bool pullCalendar(const CalendarInfo& calendar) {
        CalendarState& known = state_.calendars[calendar.href];
        std::optional<Changes> changes = collectionChanges(calendar, known.syncToken);
        if (!changes && outcome_.failure != Failure::None)
            return false;
        if (!changes && !known.syncToken.isEmpty()) {
            // A token the server no longer honours (403 valid-sync-token): everything again.
            changes = collectionChanges(calendar, QString());
            if (!changes && outcome_.failure != Failure::None)
                return false;
        }
        if (!changes)
            changes = listingChanges(calendar);
        if (!changes)
            return false;

        std::vector<QString> hrefs;
        for (const auto& [href, etag] : changes->changed)
            hrefs.push_back(href);
        std::vector<Remote> fetched = fetch(calendar, hrefs, &changes->gone);
        if (outcome_.failure != Failure::None)
            return false;
        if (!removalsBelievable(calendar, *changes))
            return false;
        for (const Remote& remote : fetched)
            takeRemote(calendar.href, remote);
        std::map<QString, std::string> byHref = uidsByHref(calendar.href);
        for (const QString& href : changes->gone)
            if (auto uid = byHref.find(href); uid != byHref.end())
                takeRemoval(uid->second);
        if (outcome_.failure != Failure::None) {
            saveState();
            return false;
        }
        known.syncToken = changes->token;
        if (!changes->ctag.isEmpty())
            known.ctag = changes->ctag;
        return saveState();
    }

    // The server changed the event (or has it first).
    void takeRemote(const QString& calendar, const Remote& remote) {
        // Read here as well as in eventOf(), because only the reading's problems tell an item
        // without events from one that could not be read.
        agenda::Reading reading =
            agenda::readCalendar(std::string_view(remote.text.constData(), remote.text.size()));
        if (reading.events.empty() && reading.problems.empty())
            return; // a task or a journal entry: not this program's to sync
        std::optional<agenda::Event> event = eventOf(remote.text);
        if (!event) {
            // Left as it is on the server; one unreadable item does not stop the others.
            outcome_.skipped << QStringLiteral("服务器上的 %1 无法读出，未同步").arg(remote.href);
            return;
        }
        const std::string uid = event->uid;
        auto local = local_.find(uid);
        auto item = state_.items.find(uid);
        // The digest the file had at the last sync, or none for an event never recorded.
        std::optional<QByteArray> synced;
        if (item != state_.items.end())
            synced = item->second.localDigest;
        std::optional<agenda::Event> base = baseOf(uid);
        if (const Upload* own = ownUpload(uid, *event)) {
            // This side's own upload, whose answer a killed run never recorded.
            synced = own->localDigest;
            base = *event;
        }
        // An event that is here but was never recorded counts as changed, so it is merged with the
        // server's and not overwritten by it.
        bool localChanged = local != local_.end() && (!synced || *synced != local->second.digest);
        if (!localChanged) {
            adopt(calendar, remote, *event);
            return;
        }
        reconcile(calendar, remote, *event, local->second, base);
    }

    // One uid can have several unsettled uploads, and the server may hold any of them. Both texts
    // go through eventOf(), so the form the server stored is compared with what was sent after the
    // same reading.
    const Upload* ownUpload(const std::string& uid, const agenda::Event& remote) const {
        for (auto [it, end] = uploads_.equal_range(uid); it != end; ++it) {
            std::optional<agenda::Event> sent = eventOf(it->second.text);
            if (sent && sameEvent(*sent, remote))
                return &it->second;
        }
        return nullptr;
    }

    // Writes the uploads down before they are sent, beside every other not yet settled
    // (the last runs', this run's before): all stay until this run's state holds their
    // outcome.
    bool journal(const std::map<std::string, Upload>& uploads) {
        // Inserting into the multimap adds to earlier uploads of the same uid and replaces none.
        // When the file cannot be written, callers send nothing, because such an upload could not
        // be recognised later.
        for (const auto& [uid, upload] : uploads)
            uploads_.insert({uid, upload});
        QString error;
        if (folder_.saveUploads(account_.id, uploads_, &error))
            return true;
        fail(Failure::Network, error);
        return false;
    }

    // Takes the server's copy here as it is.
    void adopt(const QString& calendar, const Remote& remote, const agenda::Event& event) {
        auto local = local_.find(event.uid);
        std::optional<QByteArray> digest;
        // When the file here already says the same, it is left alone and only the server's text
        // and ETag are recorded; differing stamps alone cause no write.
        if (local != local_.end() && sameEvent(local->second.event, event)) {
            digest = local->second.digest;
        } else {
            digest = writeLocal(event);
            ++outcome_.counts.downloaded;
        }
        // Without a digest the file was not written, and recording the server's copy as shared
        // would be untrue.
        if (digest)
            record(event.uid, calendar, remote, *digest);
    }

    // Both sides changed the event: merged property by property against the base.
    void reconcile(const QString& calendar, const Remote& remote, const agenda::Event& remoteEvent,
                   const Local& local, const std::optional<agenda::Event>& base) {
        Merged merged = merge(base, local.event, remoteEvent);
        if (merged.conflictCopy) {
            if (!writeLocal(*merged.conflictCopy))
                return;
            ++outcome_.counts.conflicts;
        }
        if (sameEvent(merged.event, remoteEvent)) {
            adopt(calendar, remote, remoteEvent);
            return;
        }
        QByteArray text = serverText(merged.event, calendar, remoteEvent);
        if (!journal({{merged.event.uid, {text, local.digest}}}))
            return;
        HttpReply reply = client_.send(
            {"PUT",
             urlOf(remote.href),
             text,
             {{"If-Match", remote.etag}, {"Content-Type", "text/calendar; charset=utf-8"}}});
        if (!succeeded(reply.status)) {
            failOn(reply, QStringLiteral("无法上传合并后的日程"));
            return;
        }
        ++outcome_.counts.uploaded;
        std::optional<QByteArray> digest = writeLocal(merged.event);
        if (!digest)
            return;
        // The server's own form is fetched as the base once the pushes are done.
        state_.items[merged.event.uid] = {calendar, remote.href, reply.etag, *digest};
        refetch_.push_back(merged.event.uid);
    }

    // The server no longer has the event.
    void takeRemoval(const std::string& uid) {
        auto local = local_.find(uid);
        // A copy, as forget() erases the entry.
        ItemState item = state_.items[uid];
        // Removed on both sides: only the record is left to clear.
        if (local == local_.end()) {
            forget(uid);
            return;
        }
        // The file is as it was at the last sync, so the removal loses no edit made here.
        if (local->second.digest == item.localDigest) {
            if (!unchangedSinceRead(uid))
                return; // edited here during the sync: the next run uploads it again
            QString error;
            // The record is dropped only after the file is gone. If the file could not be removed
            // and the record were already erased, the event would look new and be uploaded again.
            if (!store_.remove(uid, &error)) {
                fail(Failure::Network, error);
                return;
            }
            local_.erase(local);
            ++outcome_.counts.removed;
            forget(uid);
            return;
        }
        // Edited here since: the edit lives on, uploaded again.
        state_.items[uid].etag.clear();
        // The entry itself stays, so the event keeps its calendar and href; the mark makes
        // pushLocal() send it as a creation.
        recreate_.insert(uid);
    }

    // --- this side's changes ----------------------------------------------------------

    QString newHref(const std::string& uid) const {
        // A uid of 1 to 100 plain characters is used as the file name. Another, such as "team/42"
        // with its slash, is replaced by the first 40 characters of its digest. Either way one uid
        // gives one href, so a repeated upload meets the earlier one and makes no second item.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._@-]{0,99}$"));
        QString name = QString::fromStdString(uid);
        if (!plain.match(name).hasMatch())
            name = QString::fromLatin1(digestOf(QByteArray::fromStdString(uid)).left(40));
        // The parts are joined without a separator, so the calendar's path has to end in a slash.
        return account_.defaultCalendar + name + QStringLiteral(".ics");
    }

    // An event already recorded for this account stays with it whatever the other two settings
    // say; they decide only about events it has not seen.
    bool ownedByOthers(const std::string& uid) const {
        if (state_.items.count(uid))
            return false;
        return !takesNewEvents_ || ownedElsewhere_.count(uid) > 0;
    }

    struct Push {
        std::string uid;
        QString calendar;
        QString href;
        // Chooses the condition of the upload: the item must not exist yet, or must still have the
        // recorded ETag.
        bool created;
    };

    void pushLocal() {
        // Deleted here.
        std::vector<std::string> deleted;
        for (const auto& [uid, item] : state_.items) {
            if (unreadableHere(uid))
                outcome_.skipped
                    << QStringLiteral("本机的 %1 无法读出，未同步").arg(store_.fileOf(uid));
            else if (!local_.count(uid))
                deleted.push_back(uid);
        }
        if (!localRemovalsBelievable(deleted))
            return;
        for (const std::string& uid : deleted)
            pushRemoval(uid);

        std::vector<Push> pushes;
        for (const auto& [uid, local] : local_) {
            if (ownedByOthers(uid))
                continue;
            auto item = state_.items.find(uid);
            if (item == state_.items.end()) {
                if (account_.defaultCalendar.isEmpty())
                    continue;
                pushes.push_back({uid, account_.defaultCalendar, newHref(uid), true});
            } else if (item->second.localDigest != local.digest || recreate_.count(uid)) {
                pushes.push_back(
                    {uid, item->second.calendar, item->second.href, recreate_.count(uid) > 0});
            }
        }
        for (std::size_t i = 0; i < pushes.size(); i += kBatch) {
            std::vector<Push> chunk(pushes.begin() + i,
                                    pushes.begin() + std::min(pushes.size(), i + kBatch));
            std::vector<HttpRequest> requests;
            for (const Push& push : chunk) {
                QByteArray condition =
                    push.created ? QByteArray("If-None-Match") : QByteArray("If-Match");
                QByteArray value = push.created ? QByteArray("*") : state_.items[push.uid].etag;
                requests.push_back(
                    {"PUT",
                     urlOf(push.href),
                     serverText(local_[push.uid].event, push.calendar,
                                push.created ? std::nullopt : baseOf(push.uid)),
                     {{condition, value}, {"Content-Type", "text/calendar; charset=utf-8"}}});
            }
            std::map<std::string, Upload> journaled;
            for (std::size_t k = 0; k < chunk.size(); ++k)
                journaled[chunk[k].uid] = {requests[k].body, local_[chunk[k].uid].digest};
            if (!journal(journaled))
                return;
            std::vector<HttpReply> replies = client_.sendAll(requests);
            for (std::size_t k = 0; k < chunk.size(); ++k)
                pushed(chunk[k], requests[k].body, replies[k]);
            if (!saveState())
                return;
        }
        refetchBases();
        if (!pushes.empty() || !deleted.empty())
            for (const CalendarInfo& calendar : account_.calendars)
                settleToken(calendar);
    }

    // The token taken before this run's uploads would show them as changes next time and,
    // worse, hide an upload removed elsewhere before then (created and deleted since the
    // token is no change at all). So it moves past them, unless someone else changed
    // something meanwhile: then the next run takes that from the old token.
    void settleToken(const CalendarInfo& calendar) {
        CalendarState& known = state_.calendars[calendar.href];
        if (known.syncToken.isEmpty() && !known.ctag.isEmpty()) {
            // The ctag read before the uploads is the calendar as it was before them: one
            // emptied back to that state later would look unchanged. The next run lists.
            known.ctag.clear();
            saveState();
            return;
        }
        if (known.syncToken.isEmpty() || outcome_.failure != Failure::None)
            return;
        std::optional<Changes> changes = collectionChanges(calendar, known.syncToken);
        if (!changes)
            return;
        std::map<QString, std::string> byHref = uidsByHref(calendar.href);
        bool othersChanged =
            !changes->changed.empty() ||
            std::any_of(changes->gone.begin(), changes->gone.end(),
                        [&](const QString& href) { return byHref.count(href) > 0; });
        if (!othersChanged && !changes->token.isEmpty()) {
            known.syncToken = changes->token;
            saveState();
        }
    }

    void pushed(const Push& push, const QByteArray& sent, const HttpReply& reply) {
        const Local& local = local_[push.uid];
        if (succeeded(reply.status)) {
            ++outcome_.counts.uploaded;
            // Until the server's form is fetched, what was sent is the base.
            record(push.uid, push.calendar, {push.href, reply.etag, sent}, local.digest);
            refetch_.push_back(push.uid);
            return;
        }
        if (reply.status != 412) {
            failOn(reply, QStringLiteral("无法上传日程“%1”")
                              .arg(QString::fromStdString(local.event.details.title)));
            return;
        }
        // Changed on the server meanwhile (or already there from a run cut short).
        std::optional<Remote> remote = get(push.href);
        if (!remote) {
            // Refused, and yet not there: never counted as done; the next run tries again.
            fail(Failure::Network,
                 QStringLiteral("服务器拒绝了日程“%1”的上传（HTTP 412），服务器上却没有它")
                     .arg(QString::fromStdString(local.event.details.title)));
            return;
        }
        std::optional<agenda::Event> remoteEvent = eventOf(remote->text);
        if (!remoteEvent) {
            fail(Failure::Network, QStringLiteral("服务器上的日程 %1 无法读出").arg(push.href));
            return;
        }
        if (push.created && !state_.items.count(push.uid) && sameEvent(local.event, *remoteEvent)) {
            record(push.uid, push.calendar, *remote, local.digest);
            return;
        }
        std::optional<agenda::Event> base = push.created ? std::nullopt : baseOf(push.uid);
        if (ownUpload(push.uid, *remoteEvent))
            base = *remoteEvent;
        reconcile(push.calendar, *remote, *remoteEvent, local, base);
    }

    // The same guard the other way: a lost or emptied agenda folder would otherwise empty
    // the server's calendars.
    bool localRemovalsBelievable(const std::vector<std::string>& deleted) {
        for (const CalendarInfo& calendar : account_.calendars) {
            int synced = 0;
            int deleting = 0;
            for (const auto& [uid, item] : state_.items)
                if (item.calendar == calendar.href)
                    ++synced;
            for (const std::string& uid : deleted)
                if (state_.items[uid].calendar == calendar.href)
                    ++deleting;
            if (!deletionsBelievable(
                    deleting, synced, false,
                    QStringLiteral("本机不见了日历%1的 %2 个日程中的 %3 个：为防误删，"
                                   "服务器上的一个也没有删除")
                        .arg(calendarName(calendar))
                        .arg(synced)
                        .arg(deleting)))
                return false;
        }
        return true;
    }

    void pushRemoval(const std::string& uid) {
        // Copied because forget() erases the entry while its values are still in use.
        ItemState item = state_.items[uid];
        HttpReply reply = client_.send({"DELETE", urlOf(item.href), {}, {{"If-Match", item.etag}}});
        // An item already missing is the result that was wanted, so 404 counts as done.
        if (succeeded(reply.status) || reply.status == 404) {
            ++outcome_.counts.removed;
            forget(uid);
        } else if (reply.status == 412) {
            // Changed on the server since: the change wins over the removal here.
            if (std::optional<Remote> remote = get(item.href)) {
                // There is no local entry any more, so adopt() writes the file anew and the event
                // comes back here with the server's changes.
                if (std::optional<agenda::Event> event = eventOf(remote->text))
                    adopt(item.calendar, *remote, *event);
            }
        } else {
            failOn(reply, QStringLiteral("无法删除服务器上的日程"));
        }
        // Each removal is saved at once, so a run cut short does not send it again.
        saveState();
    }

    // Servers rewrite what they are sent: their form is the base from now on.
    void refetchBases() {
        // Grouped by calendar, because a multiget is addressed to one calendar.
        std::map<QString, std::vector<QString>> byCalendar;
        std::map<QString, std::string> uidOf;
        for (const std::string& uid : refetch_) {
            const ItemState& item = state_.items[uid];
            byCalendar[item.calendar].push_back(item.href);
            uidOf[item.href] = uid;
        }
        for (const auto& [calendar, hrefs] : byCalendar) {
            const CalendarInfo* info = calendarOf(calendar);
            if (!info)
                continue;
            // An item missing from the answer, or a request that failed, leaves the text that was
            // sent as the base.
            for (const Remote& remote : fetch(*info, hrefs, nullptr)) {
                auto uid = uidOf.find(remote.href);
                if (uid == uidOf.end())
                    continue;
                ItemState& item = state_.items[uid->second];
                QString error;
                // The ETag is replaced only when the text was stored, so that base and ETag
                // describe the same version. The local digest is left alone, since the file here
                // has not changed.
                if (folder_.saveBase(account_.id, uid->second, remote.text, &error))
                    item.etag = remote.etag;
            }
        }
        saveState();
    }

    const Account& account_;
    DavClient& client_;
    const EventStore& store_;
    const SyncFolder& folder_;
    bool takesNewEvents_;
    const std::set<std::string>& ownedElsewhere_;
    SyncOptions options_;
    AccountState state_;
    // What was on disk at the last loadLocal(), kept up to date with this run's own writes;
    // unchangedSinceRead() measures user edits against it.
    std::map<std::string, Local> local_;
    // Events edited here whose server copy is gone, to be uploaded as creations. Kept in memory
    // for this run only.
    std::set<std::string> recreate_;
    std::multimap<std::string, Upload> uploads_; // not yet settled, the last runs' and this one's
    // Events uploaded in this run whose stored form is still to be fetched.
    std::vector<std::string> refetch_;
    SyncOutcome outcome_;
};

} // namespace

SyncOutcome syncAccount(const Account& account, DavClient& client, const EventStore& store,
                        const SyncFolder& folder, bool takesNewEvents,
                        const std::set<std::string>& ownedElsewhere, const SyncOptions& options) {
    return AccountSync(account, client, store, folder, takesNewEvents, ownedElsewhere, options)
        .run();
}

QString summaryOf(const SyncCounts& counts) {
    // Each arg() fills the lowest placeholder still open, so the calls have to follow the order of
    // the numbers.
    return QStringLiteral("同步完成：上传 %1，下载 %2，删除 %3，冲突 %4")
        .arg(counts.uploaded)
        .arg(counts.downloaded)
        .arg(counts.removed)
        .arg(counts.conflicts);
}

} // namespace caldav
