/*
 * Turns sync state, exit statuses and stderr lines into the Chinese text the window shows.
 * SyncRunner stores what failureText() returns as the status's lastError, and statusText() later
 * puts the failure prefix in front of it. accountFailureText() falls back on failureText(), and
 * both status and account lines take their times from momentText(). Nothing is kept between calls;
 * the current time is passed in.
 */
#include "ui/model/SyncTexts.h"

#include <QUrl>

namespace calsync {

QString momentText(const QDateTime& when, const QDateTime& now) {
    const QDateTime local = when.toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    // Counts calendar dates, not 24-hour spans: 23:59 seen at 00:01 is already yesterday. `now` is
    // not converted, so it must be in local time. A later date gives a negative count and is
    // written out as a date.
    const qint64 daysAgo = local.date().daysTo(now.date());
    if (daysAgo == 0)
        return QStringLiteral("今天 ") + time;
    if (daysAgo == 1)
        return QStringLiteral("昨天 ") + time;
    const QDate day = local.date();
    if (day.year() == now.date().year())
        return QStringLiteral("%1月%2日 %3").arg(day.month()).arg(day.day()).arg(time);
    return QStringLiteral("%1年%2月%3日 %4")
        .arg(day.year())
        .arg(day.month())
        .arg(day.day())
        .arg(time);
}

QString statusText(const SyncStatus& status, const QDateTime& now) {
    if (!status.configured)
        return {};
    // The error is tested first because a failed run leaves the earlier lastSync in place.
    if (!status.lastError.isEmpty())
        return QStringLiteral("同步失败：") + status.lastError;
    if (status.lastSync.isValid())
        return QStringLiteral("上次同步：") + momentText(status.lastSync, now);
    return {};
}

QString withSyncStatus(const QString& dayInfo, const QString& status) {
    if (status.isEmpty())
        return dayInfo;
    return dayInfo + QStringLiteral("\r\n\r\n") + status;
}

QString failureText(int exitStatus, const QString& reason) {
    if (exitStatus < 0)
        return QStringLiteral("同步程序没有正常运行") +
               (reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(reason));
    // The executable's own line says what went wrong (said once, where it opens with the
    // status line's own words); these stand in when it said nothing.
    static const QString kFailed = QStringLiteral("同步失败：");
    // "同步失败：超时" becomes "超时", as statusText() adds the prefix again. The size test keeps a bare
    // prefix from becoming an empty string, which would read as no error.
    if (reason.startsWith(kFailed) && reason.size() > kFailed.size())
        return reason.mid(kFailed.size());
    if (!reason.isEmpty())
        return reason;
    // Ok, Other and numbers outside the enum, such as 9, reach the default.
    switch (Status(exitStatus)) {
    case Status::Authentication:
        return QStringLiteral("服务器拒绝了用户名或密码");
    case Status::Certificate:
        return QStringLiteral("服务器的证书无效，连接没有建立");
    case Status::NoKeyring:
        return QStringLiteral("没有可用的密钥环，需要输入密码");
    case Status::DeletionsRefused:
        return QStringLiteral("服务器上的日历被清空或少了大半日程，为防误删，本机的一个也没有删除");
    default:
        return QStringLiteral("同步程序出错（状态 %1）").arg(exitStatus);
    }
}

QString accountFailureText(int exitStatus, const QString& reason) {
    if (exitStatus == int(Status::Certificate))
        return QStringLiteral("服务器的证书有问题：%1\n连接没有建立，密码没有发出。请核对地址，"
                              "或请服务器的管理员换用有效的证书。")
            .arg(reason.isEmpty() ? QStringLiteral("证书无效") : reason);
    // Handled before failureText(), which would return the reason alone.
    if (exitStatus == int(Status::Authentication))
        return QStringLiteral("服务器拒绝了用户名或密码") +
               (reason.isEmpty() ? QString() : QStringLiteral("：") + reason);
    return failureText(exitStatus, reason);
}

bool isPlainHttp(const QString& address) {
    // An address without a scheme gives false.
    return QUrl(address.trimmed()).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) ==
           0;
}

QString accountText(const Account& account, const QDateTime& now) {
    // Both values go in with one arg() call, so a "%2" inside the user name is not replaced.
    QString text = QStringLiteral("%1 — %2").arg(account.user, account.url);
    if (!account.lastError.isEmpty())
        text += QStringLiteral("\n同步失败：") + account.lastError;
    else if (account.lastSync.isValid())
        text += QStringLiteral("\n上次同步：") + momentText(account.lastSync, now);
    else
        text += QStringLiteral("\n尚未同步");
    if (account.needsPassword)
        text += QStringLiteral("（没有密钥环：每次启动询问一次密码）");
    return text;
}

} // namespace calsync
