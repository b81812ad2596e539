// WebDAV and CalDAV over HTTP: requests through QNetworkAccessManager, one at a time or
// several side by side, each waited for in a local event loop (the sync runs in a process
// of its own, without windows); multistatus answers read with QXmlStreamReader.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace caldav {

inline const QString kDav = QStringLiteral("DAV:");
inline const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");
inline const QString kCalendarServer = QStringLiteral("http://calendarserver.org/ns/");
inline const QString kApple = QStringLiteral("http://apple.com/ns/ical/");

// An element of an XML answer, with its namespace; text is the element's own text.
struct XmlNode {
    QString ns;
    QString name;
    QString text;
    QHash<QString, QString> attributes; // by local name
    std::vector<XmlNode> children;

    const XmlNode* child(const QString& ns, const QString& name) const;
    std::vector<const XmlNode*> childrenNamed(const QString& ns, const QString& name) const;
};

// The document's root element; none, with the reason, for text that is not XML (a DTD
// is refused: answers have no business declaring entities).
std::optional<XmlNode> parseXml(const QByteArray& bytes, QString* error);

struct DavResponse {
    QString href;               // percent-decoded path as the server wrote it
    int status = 200;           // the response's own status, when it gives one
    std::vector<XmlNode> props; // the properties found (2xx propstats)
    const XmlNode* prop(const QString& ns, const QString& name) const;
};

struct Multistatus {
    std::vector<DavResponse> responses;
    QString syncToken;
};

std::optional<Multistatus> parseMultistatus(const QByteArray& bytes, QString* error);

// Why a request did not get an HTTP answer, or got one that refuses the login; Refused:
// the sync itself would not take the server's word (a calendar emptied, most of its
// events gone at once) without being told to.
enum class Failure { None, Network, Authentication, Certificate, Refused };

struct HttpReply {
    int status = 0;
    QByteArray body;
    QByteArray etag;
    QUrl location; // a redirect's target, resolved
    Failure failure = Failure::None;
    QString error; // plain Chinese, for the user
};

struct HttpRequest {
    QByteArray method;
    QUrl url;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

class DavClient {
public:
    DavClient(QString user, QString password);

    HttpReply send(const HttpRequest& request);
    // Several requests at once (the server's connections in parallel); answers in order.
    std::vector<HttpReply> sendAll(const std::vector<HttpRequest>& requests);

    // PROPFIND or REPORT with an XML body; the answer's multistatus, or none with *reply
    // saying why.
    std::optional<Multistatus> multistatus(const QByteArray& method, const QUrl& url, int depth,
                                           const QByteArray& body, HttpReply* reply);

private:
    QNetworkAccessManager manager_;
    QString user_;
    QString password_;
};

// Request bodies.
QByteArray propfindBody(const std::vector<std::pair<QString, QString>>& properties);
QByteArray syncCollectionBody(const QString& token);
QByteArray multigetBody(const std::vector<QString>& hrefs);

// Plain Chinese for an answer that is not what was asked for.
QString describeFailure(const HttpReply& reply, const QString& what);

} // namespace caldav
