// One sync of one account: the server's changes since the last run (sync-collection with
// the stored token, else the ctag and every ETag compared), then this side's (the store's
// files compared with their digests as last synced: edits made offline are found the
// same way as any other), each event reconciled against the copy both sides last shared.
#pragma once

#include "agenda/store/EventStore.h"
#include "caldav/Dav.h"
#include "caldav/SyncState.h"

#include <QStringList>

#include <set>
#include <string>

namespace caldav {

struct SyncCounts {
    int uploaded = 0;
    int downloaded = 0;
    int removed = 0;
    int conflicts = 0;
};

struct SyncOutcome {
    Failure failure = Failure::None; // None when every change went through
    QString error;                   // plain Chinese
    SyncCounts counts;
    QStringList skipped; // items left alone, each with the reason (plain Chinese)
};

struct SyncOptions {
    // Deletions the sync would otherwise refuse as too many to be believed: a calendar
    // that comes back empty, or most of a calendar's events gone in one run.
    bool allowEmptied = false;
};

// `takesNewEvents`: this account's default calendar receives the events no account has
// yet; `ownedElsewhere`: the UIDs other accounts sync, which this one leaves alone.
SyncOutcome syncAccount(const Account& account, DavClient& client, const EventStore& store,
                        const SyncFolder& folder, bool takesNewEvents,
                        const std::set<std::string>& ownedElsewhere,
                        const SyncOptions& options = {});

// "同步完成：上传 2，下载 5，删除 0，冲突 0"
QString summaryOf(const SyncCounts& counts);

} // namespace caldav
