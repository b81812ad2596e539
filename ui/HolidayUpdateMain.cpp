// chengxing-calendar-holidays [URL]: downloads the year's official holiday arrangement
// (holiday-cn's format) over HTTPS with the system's trust and stores it as that year of
// the user's holidays.txt; anything wrong leaves the file as it was and says why. The
// window program and `chengxing-calendar --update-holidays` run it, so neither links
// Qt Network itself.
#include "holidays/Schedule.h"
#include "reasons/Reasons.h"
#include "ui/HolidayUpdate.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSettings>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

constexpr qint64 kMaxBytes = 1 << 20; // a year's file is a few kilobytes

void say(std::FILE* to, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), to);
    std::fflush(to);
}

struct Download {
    QByteArray bytes;
    int status = 0;  // the HTTP status, 0 when there was no answer
    QString failure; // empty: the whole file came
};

// What an HTTP status means, in our words (the server's own are English, or anything).
QString statusText(int status) {
    switch (status) {
    case 401:
        return QStringLiteral("需要登录");
    case 403:
        return QStringLiteral("禁止访问");
    case 404:
    case 410:
        return QStringLiteral("没有这个文件");
    default:
        return status >= 500 ? QStringLiteral("服务器出错") : QStringLiteral("无法下载");
    }
}

Download download(const QUrl& url, int timeoutSeconds) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutSeconds * 1000);
    // The certificates of SSL_CERT_FILE are trusted besides the system's, as OpenSSL's own
    // programs (curl, wget, python) trust them; Qt by itself reads the system's alone.
    if (const QString extra = qEnvironmentVariable("SSL_CERT_FILE"); !extra.isEmpty()) {
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.addCaCertificates(extra);
        request.setSslConfiguration(trust);
    }
    // https only, also after a redirect
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(
        QNetworkRequest::UserAgentHeader,
        QStringLiteral("chengxing-calendar/%1").arg(QStringLiteral(CALENDAR_VERSION)));
    QNetworkReply* reply = manager.get(request);
    bool tooBig = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, &tooBig](qint64 received, qint64) {
                         if (received > kMaxBytes) {
                             tooBig = true;
                             reply->abort();
                         }
                     });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Download result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError)
        result.bytes = reply->readAll();
    if (tooBig)
        result.failure = QStringLiteral("文件超过 1 MB，不是一年的安排");
    else if (reply->error() == QNetworkReply::OperationCanceledError)
        result.failure = QStringLiteral("连接超时（%1 秒内没有下载完）").arg(timeoutSeconds);
    else if (result.status != 0 && result.status != 200)
        result.failure =
            QStringLiteral("服务器答复 %1（%2）").arg(result.status).arg(statusText(result.status));
    else if (reply->error() != QNetworkReply::NoError)
        result.failure = chineseReason(reply->errorString());
    reply->deleteLater();
    return result;
}

QString userFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("holidays.txt"));
}

// Stores `year` in the user's file; the reason when it did not.
std::optional<QString> store(const holidayupdate::Year& year, const QString& source) {
    const QString path = userFile();
    QString existing;
    if (QFile file(path); file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("无法读取 %1：%2").arg(path, chineseReason(file.errorString()));
        existing = QString::fromUtf8(file.readAll());
    }
    const QString merged =
        holidayupdate::mergedUserFile(existing, year, source, QDate::currentDate());
    // What is written is read back as the program will read it: that year whole.
    const QByteArray bytes = merged.toUtf8();
    std::vector<holidays::Problem> problems;
    const holidays::Schedule schedule = holidays::Schedule::parse(
        std::string_view(bytes.constData(), size_t(bytes.size())), "holidays.txt", &problems);
    if (!schedule.problemsOf(year.year).empty() || !schedule.covers(year.year))
        return QStringLiteral("整理后的 %1 年安排读不回来").arg(year.year);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("无法写入 %1：%2").arg(path, chineseReason(file.errorString()));
    return std::nullopt;
}

// One year's file fetched, checked and stored: 0, or 1 with the reason said.
int update(const QUrl& url, int expected, int timeoutSeconds, bool quietWhenMissing) {
    const QString yearText = expected ? QStringLiteral("%1 年").arg(expected) : QString();
    const auto failed = [&](const QString& why) {
        say(stderr, QStringLiteral("无法更新%1节假日安排：%2；节假日安排没有改动")
                        .arg(expected ? QLatin1Char(' ') + yearText : QString(), why));
        return 1;
    };
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return failed(QStringLiteral("只从 https 地址下载（%1）").arg(url.toDisplayString()));
    const Download got = download(url, timeoutSeconds);
    if (got.status == 404 && quietWhenMissing) {
        say(stdout,
            QStringLiteral("%1的放假安排尚未发布（%2）").arg(yearText, url.toDisplayString()));
        return 0;
    }
    if (!got.failure.isEmpty())
        return failed(QStringLiteral("%1（%2）").arg(got.failure, url.toDisplayString()));
    const holidayupdate::Year year = holidayupdate::parseYear(got.bytes, expected);
    if (!year.error.isEmpty())
        return failed(QStringLiteral("%1（%2）").arg(year.error, url.toDisplayString()));
    if (const auto why = store(year, url.toDisplayString()))
        return failed(*why);
    const auto off =
        std::count_if(year.days.begin(), year.days.end(), [](const auto& d) { return d.off; });
    say(stdout, QStringLiteral("已更新 %1 年节假日安排：放假 %2 天，调休上班 %3 天（%4）")
                    .arg(year.year)
                    .arg(off)
                    .arg(qsizetype(year.days.size()) - off)
                    .arg(userFile()));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Calendar"));
    QCoreApplication::setApplicationName(QStringLiteral("Calendar"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() > 1 ||
        (arguments.size() == 1 && arguments[0].startsWith(QLatin1Char('-')))) {
        say(stderr, QStringLiteral("用法：chengxing-calendar-holidays [地址]"));
        return 2;
    }
    QSettings settings;
    const QString address = arguments.value(
        0, settings.value(QStringLiteral("holidays/address"), QStringLiteral(CALENDAR_HOLIDAYS_URL))
               .toString());
    const int timeout =
        std::clamp(settings.value(QStringLiteral("holidays/timeoutSeconds"), 20).toInt(), 1, 300);
    if (address.isEmpty()) {
        say(stderr,
            QStringLiteral("无法更新节假日安排：没有设置下载地址（设置中的 holidays/address）"));
        return 1;
    }
    if (!address.contains(QStringLiteral("{year}")))
        return update(QUrl(address, QUrl::StrictMode), 0, timeout, false);
    // This year's; from November on also the next one's, which may not be out yet.
    const QDate today = QDate::currentDate();
    int status =
        update(holidayupdate::yearUrl(address, today.year()), today.year(), timeout, false);
    if (today.month() >= 11)
        status = std::max(status, update(holidayupdate::yearUrl(address, today.year() + 1),
                                         today.year() + 1, timeout, true));
    return status;
}
