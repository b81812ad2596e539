// HTTP requests and WebDAV's XML.
#include "caldav/Dav.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace caldav {
namespace {

constexpr int kTimeoutMs = 30000;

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
        return QStringLiteral("服务器的证书无效（%1）").arg(error.errorString());
    }
}

QNetworkRequest networkRequest(const HttpRequest& request) {
    QNetworkRequest out(request.url);
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    out.setTransferTimeout(kTimeoutMs);
    for (const auto& [name, value] : request.headers)
        out.setRawHeader(name, value);
    if (!request.body.isEmpty() && !out.hasRawHeader("Content-Type"))
        out.setRawHeader("Content-Type", "application/xml; charset=utf-8");
    return out;
}

HttpReply replyOf(QNetworkReply* reply, const QStringList& certificateErrors) {
    HttpReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.etag = reply->rawHeader("ETag");
    if (reply->hasRawHeader("Location"))
        out.location = reply->url().resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
    if (!certificateErrors.isEmpty()) {
        out.failure = Failure::Certificate;
        out.error = certificateErrors.join(QStringLiteral("；"));
    } else if (out.status == 401) {
        out.failure = Failure::Authentication;
        out.error = QStringLiteral("服务器拒绝了用户名或密码");
    } else if (out.status == 0) {
        out.failure = Failure::Network;
        out.error = reply->error() == QNetworkReply::OperationCanceledError
                        ? QStringLiteral("服务器在 %1 秒内没有回答").arg(kTimeoutMs / 1000)
                        : QStringLiteral("无法连接服务器（%1）").arg(reply->errorString());
    }
    return out;
}

void readElement(QXmlStreamReader& reader, XmlNode& node) {
    node.ns = reader.namespaceUri().toString();
    node.name = reader.name().toString();
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        node.attributes.insert(attribute.name().toString(), attribute.value().toString());
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            node.children.emplace_back();
            readElement(reader, node.children.back());
        } else if (token == QXmlStreamReader::Characters) {
            node.text += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            node.text = node.text.trimmed();
            return;
        } else if (token == QXmlStreamReader::DTD) {
            reader.raiseError(QStringLiteral("DTD"));
        }
    }
}

int statusOf(const QString& line) {
    // "HTTP/1.1 200 OK"
    QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

void writeProp(QXmlStreamWriter& xml, const QString& ns, const QString& name) {
    xml.writeEmptyElement(ns, name);
}

void startDocument(QXmlStreamWriter& xml) {
    xml.writeStartDocument();
    xml.writeNamespace(kDav, QStringLiteral("D"));
    xml.writeNamespace(kCalDav, QStringLiteral("C"));
    xml.writeNamespace(kCalendarServer, QStringLiteral("CS"));
    xml.writeNamespace(kApple, QStringLiteral("A"));
}

} // namespace

const XmlNode* XmlNode::child(const QString& ns, const QString& name) const {
    for (const XmlNode& c : children)
        if (c.ns == ns && c.name == name)
            return &c;
    return nullptr;
}

std::vector<const XmlNode*> XmlNode::childrenNamed(const QString& ns, const QString& name) const {
    std::vector<const XmlNode*> out;
    for (const XmlNode& c : children)
        if (c.ns == ns && c.name == name)
            out.push_back(&c);
    return out;
}

const XmlNode* DavResponse::prop(const QString& ns, const QString& name) const {
    for (const XmlNode& p : props)
        if (p.ns == ns && p.name == name)
            return &p;
    return nullptr;
}

std::optional<XmlNode> parseXml(const QByteArray& bytes, QString* error) {
    QXmlStreamReader reader(bytes);
    // Undeclared entities are errors; none is ever fetched from outside.
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType token = reader.readNext();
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
    *error = reader.hasError() ? reader.errorString() : QStringLiteral("不是可读的 XML");
    return std::nullopt;
}

std::optional<Multistatus> parseMultistatus(const QByteArray& bytes, QString* error) {
    std::optional<XmlNode> root = parseXml(bytes, error);
    if (!root)
        return std::nullopt;
    if (root->ns != kDav || root->name != QLatin1String("multistatus")) {
        *error = QStringLiteral("服务器的回答不是 multistatus");
        return std::nullopt;
    }
    Multistatus out;
    if (const XmlNode* token = root->child(kDav, QStringLiteral("sync-token")))
        out.syncToken = token->text;
    for (const XmlNode* r : root->childrenNamed(kDav, QStringLiteral("response"))) {
        DavResponse response;
        if (const XmlNode* href = r->child(kDav, QStringLiteral("href"))) {
            // Some servers answer with whole addresses: the path is what names the item.
            // Xandikos percent-encodes a whole address's ':' too ("http%3A//host/...").
            QUrl url(href->text);
            response.href = QUrl::fromPercentEncoding(
                (url.isRelative() ? href->text : url.path(QUrl::FullyEncoded)).toUtf8());
            if (response.href.startsWith(QLatin1String("http://")) ||
                response.href.startsWith(QLatin1String("https://")))
                response.href = QUrl(response.href).path();
        }
        if (const XmlNode* status = r->child(kDav, QStringLiteral("status")))
            response.status = statusOf(status->text);
        for (const XmlNode* propstat : r->childrenNamed(kDav, QStringLiteral("propstat"))) {
            const XmlNode* status = propstat->child(kDav, QStringLiteral("status"));
            const XmlNode* prop = propstat->child(kDav, QStringLiteral("prop"));
            int code = status ? statusOf(status->text) : 200;
            if (prop && code >= 200 && code < 300)
                response.props.insert(response.props.end(), prop->children.begin(),
                                      prop->children.end());
        }
        out.responses.push_back(std::move(response));
    }
    return out;
}

DavClient::DavClient(QString user, QString password)
    : user_(std::move(user)), password_(std::move(password)) {
    // The system's certificates decide; an error is reported, never ignored.
    manager_.setAutoDeleteReplies(false);
    QObject::connect(&manager_, &QNetworkAccessManager::authenticationRequired, &manager_,
                     [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                         // Once per request: a second ask means the login was refused.
                         if (reply->property("calendarAsked").toBool())
                             return;
                         reply->setProperty("calendarAsked", true);
                         authenticator->setUser(user_);
                         authenticator->setPassword(password_);
                     });
}

HttpReply DavClient::send(const HttpRequest& request) {
    return sendAll({request}).front();
}

std::vector<HttpReply> DavClient::sendAll(const std::vector<HttpRequest>& requests) {
    QEventLoop loop;
    std::vector<QNetworkReply*> replies;
    std::vector<QStringList> certificateErrors(requests.size());
    int open = static_cast<int>(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const HttpRequest& request = requests[i];
        QNetworkReply* reply =
            request.body.isEmpty() && request.method != "PUT"
                ? manager_.sendCustomRequest(networkRequest(request), request.method)
                : manager_.sendCustomRequest(networkRequest(request), request.method, request.body);
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                         [&certificateErrors, i](const QList<QSslError>& errors) {
                             for (const QSslError& error : errors)
                                 certificateErrors[i] << certificateProblem(error);
                         });
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&open, &loop] {
            if (--open == 0)
                loop.quit();
        });
        replies.push_back(reply);
    }
    if (open > 0)
        loop.exec();
    std::vector<HttpReply> out;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        out.push_back(replyOf(replies[i], certificateErrors[i]));
        delete replies[i];
    }
    return out;
}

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
    return parsed;
}

QByteArray propfindBody(const std::vector<std::pair<QString, QString>>& properties) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    startDocument(xml);
    xml.writeStartElement(kDav, QStringLiteral("propfind"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    for (const auto& [ns, name] : properties)
        writeProp(xml, ns, name);
    xml.writeEndDocument();
    return out;
}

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
    xml.writeEndElement();
    for (const QString& href : hrefs)
        xml.writeTextElement(kDav, QStringLiteral("href"),
                             QString::fromUtf8(QUrl::toPercentEncoding(href, "/@:")));
    xml.writeEndDocument();
    return out;
}

QString describeFailure(const HttpReply& reply, const QString& what) {
    if (!reply.error.isEmpty())
        return QStringLiteral("%1：%2").arg(what, reply.error);
    return QStringLiteral("%1：服务器回答 HTTP %2").arg(what).arg(reply.status);
}

} // namespace caldav
