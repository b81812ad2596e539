// Discovery of the calendars.
#include "caldav/Discovery.h"

#include <QRegularExpression>

namespace caldav {
namespace {

// Walks from a server address to its list of calendars in a fixed chain: principal, then calendar
// home, then the collections in it. Each step needs the href found by the one before, resolved
// against the address that answered the first. One HttpReply is shared by the steps and
// overwritten by each request, so a failure has to be turned into a result before the next request
// is sent. The small helpers read single properties out of the answers and decide which
// collections count as calendars.
constexpr int kMaxRedirects = 5;

// PROPFIND Depth 0 of one property, redirects followed with the same method (RFC 6764
// servers answer /.well-known/caldav with 301 to the real context path).
std::optional<DavResponse> findProperty(DavClient& client, QUrl* url, const QString& ns,
                                        const QString& name, HttpReply* reply) {
    // Hop 0 is the first request, so a limit of 5 redirects allows six requests in total; a
    // redirect loop ends there with none.
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        std::optional<Multistatus> answer =
            client.multistatus("PROPFIND", *url, 0, propfindBody({{ns, name}}), reply);
        // A readable answer ends the search even when it lacks the property. *reply then shows no
        // failure, which lets discover tell this case from a refused login or a dead connection.
        if (answer) {
            for (DavResponse& response : answer->responses)
                if (response.prop(ns, name))
                    return response;
            return std::nullopt;
        }
        if (reply->status < 300 || reply->status >= 400 || !reply->location.isValid())
            return std::nullopt;
        // A redirect from https to http would send the login in the clear.
        if (url->scheme() == QLatin1String("https") &&
            reply->location.scheme() != QLatin1String("https"))
            return std::nullopt;
        *url = reply->location;
    }
    return std::nullopt;
}

// Accepts null, so callers can pass the result of prop directly; a missing property and a missing
// href both give an empty string.
QString hrefIn(const XmlNode* property) {
    if (!property)
        return {};
    const XmlNode* href = property->child(kDav, QStringLiteral("href"));
    return href ? QUrl::fromPercentEncoding(href->text.toUtf8()) : QString();
}

// A result without calendars must carry a failure other than None, so an HTTP answer that was
// merely unhelpful, such as a 404, is filed under Network. Login and certificate errors already
// explain themselves and are shown without the step's text.
DiscoveryResult failed(const HttpReply& reply, const QString& what) {
    DiscoveryResult result;
    result.failure = reply.failure == Failure::None ? Failure::Network : reply.failure;
    result.error = reply.failure == Failure::Authentication || reply.failure == Failure::Certificate
                       ? reply.error
                       : describeFailure(reply, what);
    return result;
}

bool isCalendar(const DavResponse& response) {
    const XmlNode* type = response.prop(kDav, QStringLiteral("resourcetype"));
    if (!type || !type->child(kCalDav, QStringLiteral("calendar")))
        return false;
    const XmlNode* components =
        response.prop(kCalDav, QStringLiteral("supported-calendar-component-set"));
    // Servers that do not know this property list it under a 404 propstat, which parseMultistatus
    // drops, so they end up here too.
    if (!components)
        return true; // no set given: every component
    // A set that names only other components, such as VTODO, makes the collection a task list, and
    // it is left out.
    for (const XmlNode* comp : components->childrenNamed(kCalDav, QStringLiteral("comp")))
        if (comp->attributes.value(QStringLiteral("name"))
                .compare(QLatin1String("VEVENT"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// "#FF2968FF" gives "#ff2968": the last two digits are dropped and the rest is lowered, so equal
// colours compare equal.
QString colourOf(const QString& value) {
    static const QRegularExpression colour(QStringLiteral("^#([0-9A-Fa-f]{6})([0-9A-Fa-f]{2})?$"));
    QRegularExpressionMatch match = colour.match(value.trimmed());
    return match.hasMatch() ? QLatin1Char('#') + match.captured(1).toLower() : QString();
}

std::optional<std::vector<CalendarInfo>> listCalendars(DavClient& client, const QUrl& home,
                                                       HttpReply* reply) {
    // Depth 1 returns the home collection itself along with its direct members; isCalendar sorts
    // out those that are not calendars.
    std::optional<Multistatus> answer = client.multistatus(
        "PROPFIND", home, 1,
        propfindBody({{kDav, QStringLiteral("resourcetype")},
                      {kDav, QStringLiteral("displayname")},
                      {kApple, QStringLiteral("calendar-color")},
                      {kCalDav, QStringLiteral("supported-calendar-component-set")},
                      {kCalDav, QStringLiteral("supported-rscale-set")}}),
        reply);
    if (!answer)
        return std::nullopt;
    std::vector<CalendarInfo> calendars;
    for (const DavResponse& response : answer->responses) {
        if (!isCalendar(response))
            continue;
        CalendarInfo info;
        info.href = response.href.endsWith(QLatin1Char('/')) ? response.href
                                                             : response.href + QLatin1Char('/');
        const XmlNode* name = response.prop(kDav, QStringLiteral("displayname"));
        // Falls back to the last path segment when there is no name: in "/cal/work/" the part
        // after the final slash is empty, so the second from the end is "work". This relies on the
        // slash added above.
        info.name = name && !name->text.isEmpty() ? name->text
                                                  : info.href.section(QLatin1Char('/'), -2, -2);
        if (const XmlNode* colour = response.prop(kApple, QStringLiteral("calendar-color")))
            info.colour = colourOf(colour->text);
        if (const XmlNode* rscales = response.prop(kCalDav, QStringLiteral("supported-rscale-set")))
            for (const XmlNode& rscale : rscales->children)
                if (rscale.text.compare(QLatin1String("chinese"), Qt::CaseInsensitive) == 0)
                    info.lunar = true;
        calendars.push_back(info);
    }
    return calendars;
}

DiscoveryResult discover(DavClient& client, const QUrl& address) {
    HttpReply reply;
    QUrl url = address;
    url.setPath(QStringLiteral("/.well-known/caldav"));
    std::optional<DavResponse> principal =
        findProperty(client, &url, kDav, QStringLiteral("current-user-principal"), &reply);
    // These failures would meet the second attempt on the same host as well, so they are reported
    // at once; only an HTTP answer without a principal leads on to the address as given.
    if (!principal && (reply.failure == Failure::Authentication ||
                       reply.failure == Failure::Certificate || reply.failure == Failure::Network))
        return failed(reply, QStringLiteral("无法找到日历"));
    if (!principal) {
        // No well-known address: the address given is the context path itself.
        url = address;
        principal =
            findProperty(client, &url, kDav, QStringLiteral("current-user-principal"), &reply);
    }
    QString principalHref =
        principal ? hrefIn(principal->prop(kDav, QStringLiteral("current-user-principal")))
                  : QString();
    if (principalHref.isEmpty())
        return failed(reply, QStringLiteral("这个地址不是 CalDAV 服务器（找不到用户主体）"));

    // The server may give just a path, so it is resolved against url, which findProperty has moved
    // to the address that answered after redirects.
    QUrl principalUrl = url.resolved(QUrl(principalHref));
    std::optional<DavResponse> home =
        findProperty(client, &principalUrl, kCalDav, QStringLiteral("calendar-home-set"), &reply);
    QString homeHref =
        home ? hrefIn(home->prop(kCalDav, QStringLiteral("calendar-home-set"))) : QString();
    if (homeHref.isEmpty())
        return failed(reply, QStringLiteral("服务器没有给出日历所在的位置（calendar-home-set）"));

    std::optional<std::vector<CalendarInfo>> calendars =
        listCalendars(client, url.resolved(QUrl(homeHref)), &reply);
    if (!calendars)
        return failed(reply, QStringLiteral("无法列出日历"));
    Discovered found;
    found.url = url;
    found.principal = principalHref;
    found.home = homeHref;
    // Judged on the address reached in the end, so a server given as http that redirects to https
    // is not marked.
    found.insecure = url.scheme() != QLatin1String("https");
    found.calendars = std::move(*calendars);
    return {std::move(found), Failure::None, {}};
}

} // namespace caldav
