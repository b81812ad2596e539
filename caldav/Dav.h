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

#include <functional>
#include <map>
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

// Each response handed over as it is read, none kept: for answers that list a whole
// calendar. False, with the reason, for text that is not a multistatus.
using ResponseVisitor = std::function<void(DavResponse&&)>;
bool readMultistatus(const QByteArray& bytes, const ResponseVisitor& each, QString* syncToken,
                     QString* error);

// Why a request did not get an HTTP answer, or got one that refuses the login; Refused:
// the sync itself would not take the server's word (a calendar emptied, most of its
// events gone at once) without being told to.
enum class Failure { None, Network, Authentication, Certificate, Refused };

struct HttpReply {
    int status = 0;
    QByteArray body;
    QByteArray etag;
    QUrl location;        // a redirect's target, resolved
    QByteArray challenge; // WWW-Authenticate of a 401
    Failure failure = Failure::None;
    QString error;         // plain Chinese, for the user
    bool tooLarge = false; // cut off at the answer size limit
};

struct HttpRequest {
    QByteArray method;
    QUrl url;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// What one answer may cost. The size is sized for a calendar of 50,000 events listed at
// once (about 250 bytes an item in a sync-collection answer); the time is how long an
// answer may go without a byte arriving, however long it takes as a whole.
struct Limits {
    qint64 maxAnswerBytes = qint64(64) << 20;
    int idleSeconds = 30;
};

class DavClient {
public:
    DavClient(QString user, QString password, Limits limits = {});

    HttpReply send(const HttpRequest& request);
    // Several requests at once (the server's connections in parallel); answers in order.
    std::vector<HttpReply> sendAll(const std::vector<HttpRequest>& requests);

    // PROPFIND or REPORT with an XML body; the answer's multistatus, or none with *reply
    // saying why.
    std::optional<Multistatus> multistatus(const QByteArray& method, const QUrl& url, int depth,
                                           const QByteArray& body, HttpReply* reply);
    const Limits& limits() const { return limits_; }

    // The same, each response handed to `each` as it is read; false with *reply saying why.
    bool eachResponse(const QByteArray& method, const QUrl& url, int depth, const QByteArray& body,
                      HttpReply* reply, const ResponseVisitor& each, QString* syncToken);

private:
    // How the server wants the login: unknown until its first 401 says; Basic is answered
    // here (RFC 7617, in UTF-8), any other scheme by Qt.
    enum class Scheme { Unknown, Basic, Other };

    std::vector<HttpReply> sendBatch(const std::vector<HttpRequest>& requests,
                                     std::vector<Scheme>* sentWith);

    Scheme schemeFor(const QUrl& url) const;

    QNetworkAccessManager manager_;
    QString user_;
    QString password_;
    Limits limits_;
    // By origin (scheme, host, port): the password goes only where it was asked for.
    std::map<QString, Scheme> schemes_;
};

// "Basic <base64 of user:password in UTF-8>" (RFC 7617).
QByteArray basicAuthorization(const QString& user, const QString& password);

// Whether a WWW-Authenticate value (one or several challenges) offers Basic.
bool offersBasic(const QByteArray& challenges);

// Request bodies.
QByteArray propfindBody(const std::vector<std::pair<QString, QString>>& properties);
QByteArray syncCollectionBody(const QString& token);
QByteArray multigetBody(const std::vector<QString>& hrefs);

// Plain Chinese for an answer that is not what was asked for.
QString describeFailure(const HttpReply& reply, const QString& what);

} // namespace caldav
