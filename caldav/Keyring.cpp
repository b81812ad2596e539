// Keyring jobs, each waited for in a local event loop.
#include "caldav/Keyring.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace caldav {
namespace {

// Runs keyring jobs as blocking calls: each public function sets up a job with the account id as
// its key, and this helper starts it, waits in a local event loop and maps the outcome to a
// result. A missing entry is an ordinary result of its own and leaves *error untouched.
KeyringResult finish(QKeychain::Job& job, QString* error) {
    // The callers keep their jobs on the stack, so a job that deleted itself would be destroyed
    // twice.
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
    default:
        *error = QStringLiteral("无法使用系统密钥环（%1）").arg(job.errorString());
        return KeyringResult::NoKeyring;
    }
}

} // namespace

KeyringResult storePassword(const QString& accountId, const QString& password, QString* error) {
    QKeychain::WritePasswordJob job(kKeyringService);
    job.setKey(accountId);
    job.setTextData(password);
    return finish(job, error);
}

KeyringResult readPassword(const QString& accountId, QString* password, QString* error) {
    QKeychain::ReadPasswordJob job(kKeyringService);
    job.setKey(accountId);
    KeyringResult result = finish(job, error);
    // *password keeps its old value unless the read succeeded.
    if (result == KeyringResult::Done)
        *password = job.textData();
    return result;
}

KeyringResult removePassword(const QString& accountId, QString* error) {
    QKeychain::DeletePasswordJob job(kKeyringService);
    job.setKey(accountId);
    return finish(job, error);
}

} // namespace caldav
