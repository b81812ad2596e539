// Finding a user's calendars from a server's address: RFC 6764's /.well-known/caldav
// (redirects followed), the current-user-principal, its calendar-home-set, and the
// calendars there with their names, colours and whether they read lunar rules.
#pragma once

#include "caldav/Dav.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace caldav {

struct CalendarInfo {
    QString href; // path on the server, ending in '/'
    QString name;
    QString colour;     // "#rrggbb", or empty
    bool lunar = false; // its supported-rscale-set lists chinese
};

struct Discovered {
    QUrl url; // the address that answered, after redirects
    QString principal;
    QString home;
    bool insecure = false; // plain http
    std::vector<CalendarInfo> calendars;
};

struct DiscoveryResult {
    std::optional<Discovered> found;
    Failure failure = Failure::None; // why not, when not found
    QString error;                   // plain Chinese
};

DiscoveryResult discover(DavClient& client, const QUrl& address);

// The calendars of a home collection.
std::optional<std::vector<CalendarInfo>> listCalendars(DavClient& client, const QUrl& home,
                                                       HttpReply* reply);

// "#rrggbbaa" and "#rrggbb" as "#rrggbb"; anything else empty.
QString colourOf(const QString& value);

} // namespace caldav
