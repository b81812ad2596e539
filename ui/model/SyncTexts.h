// What the window says about synchronisation, in plain Chinese: the status line at the end
// of the day information, an account's line in the accounts dialog, and the reasons a
// command failed. Plain functions of their inputs, so tests read them as tables.
#pragma once

#include "ui/model/SyncCommand.h"

#include <QDateTime>
#include <QString>

namespace calsync {

// The outcome of the latest sync as the window shows it.
struct SyncStatus {
    bool configured = false; // at least one account
    QDateTime lastSync;      // the latest success, invalid before the first
    QString lastError;       // empty after a success
};

// "今天 14:05", "昨天 09:30", "12月20日 14:05", "2025年12月20日 14:05", seen from `now`.
QString momentText(const QDateTime& when, const QDateTime& now);

// "上次同步：今天 14:05" or "同步失败：…"; empty with no account or nothing known yet.
QString statusText(const SyncStatus& status, const QDateTime& now);

// The day information with the status as its last paragraph (unchanged when it is empty).
QString withSyncStatus(const QString& dayInfo, const QString& status);

// Why a command failed, from its exit status and its line on stderr; `exitStatus` < 0: the
// executable did not start or did not end by itself.
QString failureText(int exitStatus, const QString& reason);

// Why "查找日历" or adding an account failed: a certificate problem says what is wrong
// and that nothing was sent; there is no way to go on past it.
QString accountFailureText(int exitStatus, const QString& reason);

// True when `address` would travel without TLS.
bool isPlainHttp(const QString& address);
inline const QString kPlainHttpWarning =
    QStringLiteral("注意：这个地址用的是不加密的 "
                   "http，密码和日程会以明文在网络上传送。只在可信的本地网络里使用。");

// One line per account in the dialog: "user — url", then its last sync or error.
QString accountText(const Account& account, const QDateTime& now);

} // namespace calsync
