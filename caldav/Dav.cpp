// HTTP requests and WebDAV's XML.
#include "caldav/Dav.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslError>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace caldav {
namespace {

// Turns one TLS error into a sentence for the user. sendBatch collects these per request and
// replyOf joins them, so one answer can carry several. Errors without a text of their own show
// Qt's error number.
QString certificateProblem(const QSslError& error) {
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QStringLiteral("服务器的证书是自签名的，不受系统信任");
    case QSslError::CertificateExpired:
        return QStringLiteral("服务器的证书已过期");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("服务器的证书尚未生效");
    case QSslError::HostNameMismatch:
        return QStringLiteral("服务器的证书不属于这个地址");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::CertificateUntrusted:
        return QStringLiteral("服务器证书的签发者不受系统信任");
    case QSslError::CertificateRevoked:
        return QStringLiteral("服务器的证书已被吊销");
    default:
        return QStringLiteral("服务器的证书无效（错误 %1）").arg(int(error.error()));
    }
}

QNetworkRequest networkRequest(const HttpRequest& request, const QByteArray& authorization) {
    QNetworkRequest out(request.url);
    // A redirect comes back as an ordinary 3xx answer, with its target put in HttpReply::location
    // by replyOf; following it is left to the caller.
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    // The idle time is watched here, per answer (Qt's transfer timeout is not for that).
    out.setTransferTimeout(0);
    for (const auto& [name, value] : request.headers)
        out.setRawHeader(name, value);
    // Set after the caller's headers, so it replaces an Authorization header among them. Empty
    // means no login is sent up front: the scheme is not known yet, or Qt is to answer the
    // challenge itself.
    if (!authorization.isEmpty())
        out.setRawHeader("Authorization", authorization);
    // Checked after the caller's headers are in, so a Content-Type given there wins and XML is
    // just the default for a request with a body.
    if (!request.body.isEmpty() && !out.hasRawHeader("Content-Type"))
        out.setRawHeader("Content-Type", "application/xml; charset=utf-8");
    return out;
}

// Qt's own texts are English; the user reads these.
QString networkProblem(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器中途断开了连接");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到这个服务器");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("连接超时");
    // The general text for a failed handshake. When sslErrors reported certificate problems,
    // replyOf shows those instead and does not come here.
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("加密连接没有建立");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("网络暂时不通");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("代理服务器出错");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("服务器的回答不合 HTTP 协议");
    default:
        return QStringLiteral("网络错误 %1").arg(int(error));
    }
}

// Why an answer was cut off here.
enum class Cut { No, TooLarge, Idle };

// What the signal handlers of sendBatch gather for one request while it runs; replyOf turns it
// into the answer afterwards and moves the body out.
struct Receiving {
    QByteArray body;
    QStringList certificateErrors;
    Cut cut = Cut::No;
};

// Builds the answer of a finished request, the most specific cause first: cut off here, then
// certificate, then 401, then no HTTP status at all. Other statuses, such as 404 or 500, set
// neither failure nor error here; the caller judges them by the status.
HttpReply replyOf(QNetworkReply* reply, Receiving& received, const Limits& limits) {
    HttpReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Takes what arrived after the last readyRead. A reply that was aborted is closed and can no
    // longer be read.
    if (reply->isOpen())
        received.body += reply->readAll();
    out.body = std::move(received.body);
    out.etag = reply->rawHeader("ETag");
    const QStringList& certificateErrors = received.certificateErrors;
    if (received.cut != Cut::No) {
        // A cut answer may already have a status of 200 and half a body. Both are dropped, so that
        // no caller takes the part for the whole.
        out.status = 0;
        out.tooLarge = received.cut == Cut::TooLarge;
        out.body.clear();
        out.failure = Failure::Network;
        // The shift by 20 turns bytes into whole megabytes, rounded down: 67108864 >> 20 is 64.
        out.error =
            received.cut == Cut::TooLarge
                ? QStringLiteral("服务器的回答超过 %1 MB，已停止接收")
                      .arg(limits.maxAnswerBytes >> 20)
                : QStringLiteral("服务器 %1 秒没有传来数据，已停止等待").arg(limits.idleSeconds);
        return out;
    }
    if (reply->hasRawHeader("Location"))
        out.location = reply->url().resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
    // Must come before the test for status 0: a connection given up over its certificate has no
    // HTTP status either, and would otherwise be reported as a plain network failure.
    if (!certificateErrors.isEmpty()) {
        out.failure = Failure::Certificate;
        out.error = certificateErrors.join(QStringLiteral("；"));
    } else if (out.status == 401) {
        out.failure = Failure::Authentication;
        out.error = QStringLiteral("服务器拒绝了用户名或密码");
    } else if (out.status == 0) {
        out.failure = Failure::Network;
        out.error = QStringLiteral("无法连接服务器（%1）").arg(networkProblem(reply->error()));
    }
    return out;
}

// Names and namespaces repeat in every response of a long answer: each kept once.
QString shared(QStringView text) {
    // Returned copies share the kept string's buffer, so thousands of nodes with the same name
    // cost one text. The list is per thread and needs no lock.
    thread_local std::vector<QString> seen;
    for (const QString& known : seen)
        if (known == text)
            return known;
    QString made = text.toString();
    // The cap bounds both the memory and the linear search above. Once 64 texts are kept, a new
    // one is still returned but not remembered.
    if (seen.size() < 64)
        seen.push_back(made);
    return made;
}

// Expects the reader on the element's start tag and leaves it on the matching end tag. If the XML
// breaks off, it returns with the node half filled, so the caller has to check reader.hasError().
void readElement(QXmlStreamReader& reader, XmlNode& node) {
    node.ns = shared(reader.namespaceUri());
    node.name = shared(reader.name());
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        node.attributes.insert(attribute.name().toString(), attribute.value().toString());
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            node.children.emplace_back();
            // The child's call consumes the child's own end tag, so an end tag seen in this loop
            // belongs to this node. The child is complete before the next emplace_back can move
            // the vector's elements.
            readElement(reader, node.children.back());
        } else if (token == QXmlStreamReader::Characters) {
            // Text may arrive in several pieces, and around children; the pieces are joined and
            // trimmed once at the end tag.
            node.text += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            node.text = node.text.trimmed();
            return;
        } else if (token == QXmlStreamReader::DTD) {
            // Raising an error makes atEnd() true, which ends this loop and those of the calls
            // above it.
            reader.raiseError(QStringLiteral("DTD"));
        }
    }
}

int statusOf(const QString& line) {
    // "HTTP/1.1 200 OK"
    QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The second word is the code: "HTTP/1.1 404 Not Found" gives 404. A line of fewer than two
    // words, or with no number there, gives 0, which readPropstat counts as failed.
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

void writeProp(QXmlStreamWriter& xml, const QString& ns, const QString& name) {
    xml.writeEmptyElement(ns, name);
}

// Declares the prefixes before the root element is written, so they land on the root and the
// elements inside use them without declaring their namespace again.
void startDocument(QXmlStreamWriter& xml) {
    xml.writeStartDocument();
    xml.writeNamespace(kDav, QStringLiteral("D"));
    xml.writeNamespace(kCalDav, QStringLiteral("C"));
    xml.writeNamespace(kCalendarServer, QStringLiteral("CS"));
    xml.writeNamespace(kApple, QStringLiteral("A"));
}

} // namespace

// Looks at direct children, not deeper, and returns the first match or null. The pointer is into
// this node's own vector: it holds as long as the node lives and its children are not changed.
const XmlNode* XmlNode::child(const QString& ns, const QString& name) const {
    for (const XmlNode& c : children)
        if (c.ns == ns && c.name == name)
            return &c;
    return nullptr;
}

// The matches in document order, empty when there are none; the pointers last as long as those of
// child().
std::vector<const XmlNode*> XmlNode::childrenNamed(const QString& ns, const QString& name) const {
    std::vector<const XmlNode*> out;
    for (const XmlNode& c : children)
        if (c.ns == ns && c.name == name)
            out.push_back(&c);
    return out;
}

// For a response read by readResponse, null covers both a property the server left out and one it
// listed under a failed status, as readPropstat drops the latter.
const XmlNode* DavResponse::prop(const QString& ns, const QString& name) const {
    for (const XmlNode& p : props)
        if (p.ns == ns && p.name == name)
            return &p;
    return nullptr;
}

// Reads the document up to the end of its root element. *error is written only when nothing is
// returned.
std::optional<XmlNode> parseXml(const QByteArray& bytes, QString* error) {
    QXmlStreamReader reader(bytes);
    // Undeclared entities are errors; none is ever fetched from outside.
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType token = reader.readNext();
        // A document type is refused before any of its content is used. The reader itself has no
        // error then, so the message below comes without a line number.
        if (token == QXmlStreamReader::DTD)
            break;
        if (token == QXmlStreamReader::StartElement) {
            XmlNode root;
            readElement(reader, root);
            if (!reader.hasError())
                return root;
            break;
        }
    }
    // The parser's own text is English: the line says where.
    *error = reader.hasError()
                 ? QStringLiteral("不是可读的 XML（第 %1 行）").arg(reader.lineNumber())
                 : QStringLiteral("不是可读的 XML");
    return std::nullopt;
}

namespace {

// Compares namespace and local name, so the prefix the server chose does not matter.
bool isDav(const QXmlStreamReader& reader, QLatin1String name) {
    return reader.namespaceUri() == kDav && reader.name() == name;
}

QString hrefOf(const QString& text) {
    // Some servers answer with whole addresses: the path is what names the item.
    // Xandikos percent-encodes a whole address's ':' too ("http%3A//host/...").
    QUrl url(text);
    QString href = QUrl::fromPercentEncoding(
        (url.isRelative() ? text : url.path(QUrl::FullyEncoded)).toUtf8());
    if (href.startsWith(QLatin1String("http://")) || href.startsWith(QLatin1String("https://")))
        href = QUrl(href).path();
    return href;
}

// The properties of a 2xx propstat; none of a failed one.
void readPropstat(QXmlStreamReader& reader, DavResponse& response) {
    // The status may follow the properties, so they are held here until the whole propstat has
    // been read. With no status element, 200 is assumed.
    std::vector<XmlNode> props;
    int code = 200;
    while (reader.readNextStartElement()) {
        if (isDav(reader, QLatin1String("prop"))) {
            while (reader.readNextStartElement()) {
                props.emplace_back();
                readElement(reader, props.back());
            }
        } else if (isDav(reader, QLatin1String("status"))) {
            code = statusOf(reader.readElementText(QXmlStreamReader::IncludeChildElements));
        } else {
            reader.skipCurrentElement();
        }
    }
    // Appends instead of replacing, because a response can have several propstats, for instance
    // one with 200 for the properties found and one with 404 for the rest.
    if (code >= 200 && code < 300)
        response.props.insert(response.props.end(), std::make_move_iterator(props.begin()),
                              std::make_move_iterator(props.end()));
}

DavResponse readResponse(QXmlStreamReader& reader) {
    DavResponse response;
    // Each branch must consume its whole element, end tag included. Otherwise the next
    // readNextStartElement would take an inner element for a child of the response.
    while (reader.readNextStartElement()) {
        if (isDav(reader, QLatin1String("href")))
            response.href =
                hrefOf(reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
        else if (isDav(reader, QLatin1String("status")))
            response.status =
                statusOf(reader.readElementText(QXmlStreamReader::IncludeChildElements));
        else if (isDav(reader, QLatin1String("propstat")))
            readPropstat(reader, response);
        else
            reader.skipCurrentElement();
    }
    return response;
}

} // namespace

// Read response by response, never as a whole tree: a listing of a large calendar costs
// little more than what the caller keeps of it.
bool readMultistatus(const QByteArray& bytes, const ResponseVisitor& each, QString* syncToken,
                     QString* error) {
    // From a device the reader decodes a piece at a time; from bytes, all of them at once
    // (twice their size in UTF-16).
    QBuffer device;
    // The data has to be set before open(): QBuffer ignores setData() while it is open.
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    // Skips the declaration and comments before the root. Empty or broken input ends the loop
    // without a start tag, which the next check catches.
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            *error = QStringLiteral("不是可读的 XML");
            return false;
        }
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    if (reader.tokenType() != QXmlStreamReader::StartElement) {
        *error = QStringLiteral("不是可读的 XML");
        return false;
    }
    // Catches well-formed XML of another kind, such as an error document, with a message of its
    // own.
    if (!isDav(reader, QLatin1String("multistatus"))) {
        *error = QStringLiteral("服务器的回答不是 multistatus");
        return false;
    }
    while (reader.readNextStartElement()) {
        if (isDav(reader, QLatin1String("response"))) {
            // Responses are handed over as they are read, and one that breaks off halfway is not.
            // The earlier ones have been delivered by then, so a visitor must expect that false
            // can still follow.
            DavResponse response = readResponse(reader);
            if (!reader.hasError())
                each(std::move(response));
        } else if (isDav(reader, QLatin1String("sync-token"))) {
            *syncToken = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else {
            reader.skipCurrentElement();
        }
    }
    // readNextStartElement returns false both at the root's end tag and on an error, so the two
    // are told apart here. An answer cut short is thus a failure even if each response before the
    // cut was good.
    if (reader.hasError() || reader.tokenType() != QXmlStreamReader::EndElement) {
        *error = QStringLiteral("不是可读的 XML（第 %1 行）").arg(reader.lineNumber());
        return false;
    }
    return true;
}

// All or nothing, unlike readMultistatus: responses read before an error are discarded with the
// local result.
std::optional<Multistatus> parseMultistatus(const QByteArray& bytes, QString* error) {
    Multistatus out;
    if (!readMultistatus(
            bytes, [&out](DavResponse&& response) { out.responses.push_back(std::move(response)); },
            &out.syncToken, error))
        return std::nullopt;
    return out;
}

QByteArray basicAuthorization(const QString& user, const QString& password) {
    // Encoded as UTF-8 before base64, so a user name or password beyond ASCII is sent as it is
    // meant.
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

namespace {
bool isAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}
} // namespace

bool offersBasic(const QByteArray& challenges) {
    // Challenges are separated by commas, as are their parameters: a scheme is a token
    // at the start or after a comma, followed by a space, a comma or the end.
    static const QRegularExpression basic(QStringLiteral("(^|,)\\s*basic(\\s|,|$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // A line break counts as a comma, so a scheme that starts a new line is found too: "Digest
    // realm="x"", then "Basic realm="y"" on the next line, matches. "Digest realm="basic"" does
    // not, since a quote stands before the word.
    return basic.match(QString::fromLatin1(challenges).replace(QLatin1Char('\n'), QLatin1Char(',')))
        .hasMatch();
}

DavClient::DavClient(QString user, QString password, Limits limits)
    : user_(std::move(user)), password_(std::move(password)), limits_(limits) {
    // The system's certificates decide; an error is reported, never ignored.
    manager_.setAutoDeleteReplies(false);
    // sendBatch reads the replies after its loop has ended and deletes them itself, which is why
    // the manager must not delete them.
    QObject::connect(&manager_, &QNetworkAccessManager::authenticationRequired, &manager_,
                     [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                         // Qt answers only schemes other than Basic (it sends Basic in
                         // Latin-1), once per request: a second ask means the login was
                         // refused. Left unanswered, the 401 comes back as the answer.
                         // Qt reads a refusal's body itself, unseen: that is no idle time.
                         if (auto* watch = qobject_cast<QTimer*>(
                                 reply->property("calendarWatch").value<QObject*>()))
                             watch->start();
                         // With the scheme still unknown, the 401 has to reach sendAll, which
                         // learns the scheme from its challenge. With Basic, the login was already
                         // in the request, so being asked means it was refused.
                         if (schemeFor(reply->url()) != Scheme::Other ||
                             reply->property("calendarAsked").toBool())
                             return;
                         // Kept on the reply, not on the client, so that each request gets its one
                         // try.
                         reply->setProperty("calendarAsked", true);
                         authenticator->setUser(user_);
                         authenticator->setPassword(password_);
                     });
}

namespace {
QString originOf(const QUrl& url) {
    return url
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                  QUrl::RemoveUserInfo)
        .toString();
}
} // namespace

// Unknown until a 401 from that origin has been seen by sendAll; until then, requests go out
// without a login.
DavClient::Scheme DavClient::schemeFor(const QUrl& url) const {
    auto it = schemes_.find(originOf(url));
    return it == schemes_.end() ? Scheme::Unknown : it->second;
}

HttpReply DavClient::send(const HttpRequest& request) {
    // sendAll gives one reply per request, so front() exists.
    return sendAll({request}).front();
}

// Sends the requests together and returns their replies in the same order. It blocks until they
// are done, and sends a refused request a second time at most.
std::vector<HttpReply> DavClient::sendAll(const std::vector<HttpRequest>& requests) {
    std::vector<Scheme> sentWith;
    std::vector<HttpReply> out = sendBatch(requests, &sentWith);
    // The first refusal says how the server wants the login: those sent before it knew
    // go again, answered that way.
    std::vector<std::size_t> again;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A 401 to a request sent with a known scheme is a real refusal and stands. Only those
        // sent before the scheme was known are worth repeating.
        if (out[i].status != 401 || sentWith[i] != Scheme::Unknown)
            continue;
        // Several requests of the batch may be refused by the same origin: the first sets the
        // scheme, and the others find it set.
        if (schemeFor(requests[i].url) == Scheme::Unknown)
            schemes_[originOf(requests[i].url)] =
                offersBasic(out[i].challenge) ? Scheme::Basic : Scheme::Other;
        again.push_back(i);
    }
    if (again.empty())
        return out;
    std::vector<HttpRequest> retry;
    for (std::size_t i : again)
        retry.push_back(requests[i]);
    // From here on, sentWith describes the retries and is indexed by k, not by request. If
    // requests 0 and 2 were refused, again is {0, 2} and retried[1] belongs in out[2].
    std::vector<HttpReply> retried = sendBatch(retry, &sentWith);
    for (std::size_t k = 0; k < again.size(); ++k) {
        out[again[k]] = std::move(retried[k]);
        HttpReply& reply = out[again[k]];
        // Qt's Digest hashes the password as Latin-1, servers as UTF-8: beyond ASCII, that
        // login cannot succeed.
        if (reply.status == 401 && sentWith[k] == Scheme::Other && !isAscii(password_))
            reply.error =
                QStringLiteral("服务器拒绝了用户名或密码：它不接受 Basic 登录，而它要的登录方式"
                               "（如 Digest）在本程序中只能用 ASCII 字符（英文字母、数字、"
                               "符号）的密码");
    }
    return out;
}

// Starts the requests at once and waits in a local event loop, so other events of this thread are
// handled meanwhile. *sentWith gets the scheme each request was sent with, in order.
std::vector<HttpReply> DavClient::sendBatch(const std::vector<HttpRequest>& requests,
                                            std::vector<Scheme>* sentWith) {
    QEventLoop loop;
    std::vector<QNetworkReply*> replies;
    // Sized once and not grown afterwards: the handlers below keep pointers to its elements.
    std::vector<Receiving> received(requests.size());
    std::vector<std::unique_ptr<QTimer>> idle;
    sentWith->clear();
    // Counts the whole batch before the first is sent, so it cannot reach 0 while requests are
    // still being added.
    int open = static_cast<int>(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const HttpRequest& request = requests[i];
        sentWith->push_back(schemeFor(request.url));
        QNetworkRequest networkRequest_ = networkRequest(
            request, sentWith->back() == Scheme::Basic ? basicAuthorization(user_, password_)
                                                       : QByteArray());
        // A PUT with an empty body goes through the overload with data, so that it is still sent
        // as an upload, of zero bytes.
        QNetworkReply* reply =
            request.body.isEmpty() && request.method != "PUT"
                ? manager_.sendCustomRequest(networkRequest_, request.method)
                : manager_.sendCustomRequest(networkRequest_, request.method, request.body);
        Receiving* receiving = &received[i];
        // The errors are only noted. As ignoreSslErrors() is not called, Qt gives up the
        // connection, and replyOf reports what was noted.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                         [receiving](const QList<QSslError>& errors) {
                             for (const QSslError& error : errors)
                                 receiving->certificateErrors << certificateProblem(error);
                         });
        // An answer not yet arrived is not yet read: a whole one too large, by what it says
        // it is; one sent in pieces, by what came.
        auto tooLarge = [this, reply, receiving](qint64 size) {
            // A size equal to the limit is still accepted. Once a cut is recorded, its reason
            // stays and abort() is not called again from here.
            if (size <= limits_.maxAnswerBytes || receiving->cut != Cut::No)
                return false;
            // Recorded before abort(), which can run the finished handler at once.
            receiving->cut = Cut::TooLarge;
            reply->abort();
            return true;
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge] {
            QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // An answer sent in pieces has no length to check; the readyRead handler measures that
            // one.
            if (length.isValid())
                tooLarge(length.toLongLong());
        });
        // Each request has its own timer, restarted whenever something moves, so it limits the
        // silence and not the total time. The idle vector owns it until this function returns.
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setInterval(limits_.idleSeconds * 1000);
        QTimer* watch = timer.get();
        // Lets the authenticationRequired handler in the constructor find and restart this
        // request's timer.
        reply->setProperty("calendarWatch", QVariant::fromValue<QObject*>(watch));
        QObject::connect(watch, &QTimer::timeout, reply, [reply, receiving] {
            receiving->cut = Cut::Idle;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [reply, receiving, tooLarge, watch] {
                             watch->start();
                             if (receiving->cut != Cut::No)
                                 return;
                             // Counts what is stored plus what is waiting, before copying: with a
                             // limit of 10 bytes, 8 stored and 4 waiting make 12, and the answer
                             // is cut.
                             if (tooLarge(receiving->body.size() + reply->bytesAvailable()))
                                 return;
                             receiving->body += reply->readAll();
                         });
        // Upload progress counts as well, so a large body on a slow line is not taken for silence
        // while it is still being sent.
        auto progressed = [watch](qint64, qint64) { watch->start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, watch, progressed);
        QObject::connect(reply, &QNetworkReply::downloadProgress, watch, progressed);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&open, &loop, watch] {
            // Stopped here so that it cannot fire for a finished reply while the loop still waits
            // for others.
            watch->stop();
            if (--open == 0)
                loop.quit();
        });
        watch->start();
        idle.push_back(std::move(timer));
        replies.push_back(reply);
    }
    // With no requests, or with all of them finished already, nothing would be left to call quit()
    // and exec() would not return.
    if (open > 0)
        loop.exec();
    std::vector<HttpReply> out;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        HttpReply reply = replyOf(replies[i], received[i], limits_);
        // Read before the reply is deleted; sendAll uses it to choose the login scheme after a
        // 401.
        reply.challenge = replies[i]->rawHeader("WWW-Authenticate");
        out.push_back(std::move(reply));
        delete replies[i];
    }
    return out;
}

// Returns nothing in two cases that *reply tells apart: a status other than 207, where the body is
// kept for the caller, and a 207 that could not be read, where the status stays 207 and error says
// why.
std::optional<Multistatus> DavClient::multistatus(const QByteArray& method, const QUrl& url,
                                                  int depth, const QByteArray& body,
                                                  HttpReply* reply) {
    HttpRequest request{method, url, body, {{"Depth", QByteArray::number(depth)}}};
    *reply = send(request);
    if (reply->status != 207)
        return std::nullopt;
    QString error;
    std::optional<Multistatus> parsed = parseMultistatus(reply->body, &error);
    if (!parsed)
        reply->error = QStringLiteral("服务器的回答无法读出：%1").arg(error);
    // Read: the text is not kept beside what was read from it.
    reply->body = QByteArray();
    return parsed;
}

// As multistatus, but hands each response to the visitor without keeping it. The visitor runs
// after the whole answer has arrived, and may have been called before false is returned.
// *syncToken is left as it was if the answer has none.
bool DavClient::eachResponse(const QByteArray& method, const QUrl& url, int depth,
                             const QByteArray& body, HttpReply* reply, const ResponseVisitor& each,
                             QString* syncToken) {
    HttpRequest request{method, url, body, {{"Depth", QByteArray::number(depth)}}};
    *reply = send(request);
    if (reply->status != 207)
        return false;
    QString error;
    bool read = readMultistatus(reply->body, each, syncToken, &error);
    if (!read)
        reply->error = QStringLiteral("服务器的回答无法读出：%1").arg(error);
    reply->body = QByteArray();
    return read;
}

QByteArray propfindBody(const std::vector<std::pair<QString, QString>>& properties) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startDocument(xml);
    xml.writeStartElement(kDav, QStringLiteral("propfind"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    for (const auto& [ns, name] : properties)
        writeProp(xml, ns, name);
    // Closes the elements still open, here prop and propfind.
    xml.writeEndDocument();
    return out;
}

// Asks for what changed since the token, for direct members of the collection (level 1) and with
// their etags alone; the contents can be fetched with multigetBody.
QByteArray syncCollectionBody(const QString& token) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startDocument(xml);
    xml.writeStartElement(kDav, QStringLiteral("sync-collection"));
    xml.writeTextElement(kDav, QStringLiteral("sync-token"), token);
    xml.writeTextElement(kDav, QStringLiteral("sync-level"), QStringLiteral("1"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    writeProp(xml, kDav, QStringLiteral("getetag"));
    xml.writeEndDocument();
    return out;
}

QByteArray multigetBody(const std::vector<QString>& hrefs) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startDocument(xml);
    xml.writeStartElement(kCalDav, QStringLiteral("calendar-multiget"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    writeProp(xml, kDav, QStringLiteral("getetag"));
    writeProp(xml, kCalDav, QStringLiteral("calendar-data"));
    // Closes prop, since the hrefs must stand beside it and not inside it.
    xml.writeEndElement();
    for (const QString& href : hrefs)
        xml.writeTextElement(kDav, QStringLiteral("href"),
                             QString::fromUtf8(QUrl::toPercentEncoding(href, "/@:")));
    xml.writeEndDocument();
    return out;
}

QString describeFailure(const HttpReply& reply, const QString& what) {
    // A recorded error says more than a number. The status is the fallback for answers such as
    // 404, for which replyOf writes no text.
    if (!reply.error.isEmpty())
        return QStringLiteral("%1：%2").arg(what, reply.error);
    return QStringLiteral("%1：服务器回答 HTTP %2").arg(what).arg(reply.status);
}

} // namespace caldav
