// Keyring jobs, each waited for in a local event loop.
#include "caldav/Keyring.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace caldav {
namespace {

KeyringResult finish(QKeychain::Job& job, QString* error) {
    job.setAutoDelete(false);
    // Never the plain-file fallback some builds offer: no keyring means no keyring.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    switch (job.error()) {
    case QKeychain::NoError:
        return KeyringResult::Done;
    case QKeychain::EntryNotFound:
        return KeyringResult::NotFound;
    case QKeychain::NoBackendAvailable:
        *error = QStringLiteral("没有可用的系统密钥环");
        return KeyringResult::NoKeyring;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        *error = QStringLiteral("系统密钥环拒绝了访问（也许还没有解锁）");
        return KeyringResult::NoKeyring;
    default:
        // Qt Keychain's own texts are English; what is left is mostly a keyring that is not
        // running or does not answer on the session bus.
        *error = QStringLiteral("无法使用系统密钥环（没有在运行，或没有回应；错误 %1）")
                     .arg(int(job.error()));
        return KeyringResult::NoKeyring;
    }
}

} // namespace

QString keyringService(const KeyringEntry& entry) {
    // Secret Service shows the service as the entry's label.
    return QStringLiteral("%1（%2）").arg(kKeyringService, entry.owner);
}

KeyringResult storePassword(const KeyringEntry& entry, const QString& password, QString* error) {
    QKeychain::WritePasswordJob job(keyringService(entry));
    job.setKey(entry.accountId);
    job.setTextData(password);
    return finish(job, error);
}

KeyringResult readPassword(const KeyringEntry& entry, QString* password, QString* error) {
    QKeychain::ReadPasswordJob labelled(keyringService(entry));
    labelled.setKey(entry.accountId);
    KeyringResult result = finish(labelled, error);
    if (result != KeyringResult::NotFound) {
        if (result == KeyringResult::Done)
            *password = labelled.textData();
        return result;
    }
    QKeychain::ReadPasswordJob unlabelled(kKeyringService);
    unlabelled.setKey(entry.accountId);
    result = finish(unlabelled, error);
    if (result != KeyringResult::Done)
        return result;
    *password = unlabelled.textData();
    // Filed again under its labelled name; the old entry goes only once that is done.
    QString ignored;
    if (storePassword(entry, *password, &ignored) == KeyringResult::Done) {
        QKeychain::DeletePasswordJob old(kKeyringService);
        old.setKey(entry.accountId);
        finish(old, &ignored);
    }
    return result;
}

KeyringResult removePassword(const KeyringEntry& entry, QString* error) {
    KeyringResult result = KeyringResult::NotFound;
    for (const QString& service : {keyringService(entry), kKeyringService}) {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(entry.accountId);
        KeyringResult one = finish(job, error);
        if (one != KeyringResult::NotFound)
            result = one;
    }
    return result;
}

} // namespace caldav
