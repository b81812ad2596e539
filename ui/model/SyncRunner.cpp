#include "ui/model/SyncRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <algorithm>

#ifdef CALENDAR_HAVE_DBUS
#include <QDBusConnection>
#endif

#ifndef CALENDAR_LIBEXECDIR
#define CALENDAR_LIBEXECDIR ""
#define CALENDAR_LIBEXECDIR_FROM_BINDIR "../libexec"
#endif

SyncRunner::SyncRunner(QString program, QObject* parent)
    : SyncRunner(std::move(program), Timing{}, parent) {}

SyncRunner::SyncRunner(QString program, Timing timing, QObject* parent)
    : QObject(parent), program_(std::move(program)), timing_(timing) {
    job_ = new SyncJob(this);
    soon_ = new QTimer(this);
    soon_->setSingleShot(true);
    connect(soon_, &QTimer::timeout, this, &SyncRunner::begin);
    periodic_ = new QTimer(this);
    periodic_->setTimerType(Qt::VeryCoarseTimer);
    connect(periodic_, &QTimer::timeout, this, [this] { trigger(0); });
    limit_ = new QTimer(this);
    limit_->setObjectName(QStringLiteral("runLimit"));
    limit_->setInterval(timing_.runLimitMs);
    limit_->setSingleShot(true);
    limit_->setTimerType(Qt::VeryCoarseTimer);
    connect(limit_, &QTimer::timeout, this, [this] {
        overLimit_ = true;
        job_->cancel();
    });
#ifdef CALENDAR_HAVE_DBUS
    // Without a system bus or NetworkManager this connects to nothing; the other triggers
    // still hold.
    if (!program_.isEmpty())
        QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.NetworkManager"),
                                             QStringLiteral("/org/freedesktop/NetworkManager"),
                                             QStringLiteral("org.freedesktop.NetworkManager"),
                                             QStringLiteral("StateChanged"), this,
                                             SLOT(networkStateChanged(uint)));
#endif
}

SyncRunner::~SyncRunner() {
    for (QString& password : passwords_)
        password.fill(QLatin1Char('\0'));
}

QString SyncRunner::installedProgram() {
    const QString programDir = QCoreApplication::applicationDirPath();
    return calsync::findSyncProgram(
        programDir, {QDir(programDir).filePath(QStringLiteral(CALENDAR_LIBEXECDIR_FROM_BINDIR)),
                     QStringLiteral(CALENDAR_LIBEXECDIR)});
}

void SyncRunner::start() {
    trigger(timing_.startDelayMs);
}

void SyncRunner::localChanged() {
    // With no account nothing runs: the accounts are read again only at start and when
    // the user syncs (the accounts dialog does after adding one).
    if (!noAccount_)
        trigger(timing_.changeDelayMs);
}

void SyncRunner::syncNow() {
    byHand_ = true;
    noAccount_ = false;
    trigger(0);
}

bool SyncRunner::networkCameBack(uint previous, uint now) {
    constexpr uint kConnectedLocal = 50; // NM_STATE_CONNECTED_LOCAL; SITE 60, GLOBAL 70
    return now >= kConnectedLocal && now > previous;
}

void SyncRunner::networkStateChanged(uint state) {
    if (networkCameBack(networkState_, state) && !noAccount_)
        trigger(timing_.networkDelayMs);
    networkState_ = state;
}

// Every trigger ends here: a run going now is followed by one more, otherwise the single
// shot is (re)armed, so a burst of triggers is one run.
void SyncRunner::trigger(int delayMs) {
    if (program_.isEmpty())
        return;
    if (running()) {
        again_ = true;
        return;
    }
    soon_->start(delayMs);
}

void SyncRunner::begin() {
    if (running() || program_.isEmpty())
        return;
    phase_ = Phase::ReadingAccounts;
    overLimit_ = false;
    limit_->start(timing_.runLimitMs);
    emit statusChanged();
    connect(job_, &SyncJob::finished, this, &SyncRunner::accountsRead, Qt::SingleShotConnection);
    if (!job_->start(program_, calsync::accountsArguments()))
        finish();
}

void SyncRunner::accountsRead(const SyncJob::Result& result) {
    std::optional<std::vector<calsync::Account>> accounts;
    if (result.exitStatus == 0)
        accounts = calsync::parseAccounts(result.output);
    if (!accounts) {
        // Said where accounts are known (the accounts dialog says it in any case); a
        // program that never had one says nothing of a sync it never had.
        if (accounts_.empty())
            return finish();
        status_.lastError =
            overLimit_ ? overLimitText()
            : result.exitStatus == 0
                ? QStringLiteral("同步程序列出的账户无法读取")
                : calsync::failureText(result.exitStatus, calsync::reasonOf(result.errors));
        return finish();
    }
    const bool firstRead = !status_.configured && !status_.lastSync.isValid();
    accounts_ = std::move(*accounts);
    noAccount_ = accounts_.empty();
    if (accounts_.empty()) {
        status_ = {};
        periodic_->stop();
        return finish();
    }
    status_.configured = true;
    if (firstRead) {
        // Before this program's first run, what the executable remembers of the last.
        for (const calsync::Account& account : accounts_) {
            if (account.lastSync.isValid() &&
                (!status_.lastSync.isValid() || account.lastSync > status_.lastSync))
                status_.lastSync = account.lastSync;
            if (status_.lastError.isEmpty())
                status_.lastError = account.lastError;
        }
    }
    toAsk_.clear();
    for (const calsync::Account& account : accounts_) {
        if (account.needsPassword && !passwords_.contains(account.id) &&
            (byHand_ || !asked_.contains(account.id)))
            toAsk_.push_back(account);
    }
    phase_ = Phase::AskingPasswords;
    askNextPassword();
}

void SyncRunner::askNextPassword() {
    if (toAsk_.empty())
        return runSync();
    asked_.insert(toAsk_.front().id);
    emit passwordNeeded(toAsk_.front());
}

void SyncRunner::providePassword(const QString& accountId, const QString& password) {
    passwords_.insert(accountId, password);
    declinePassword(accountId);
}

void SyncRunner::declinePassword(const QString& accountId) {
    if (phase_ != Phase::AskingPasswords || toAsk_.empty() || toAsk_.front().id != accountId)
        return;
    toAsk_.pop_front();
    askNextPassword();
}

void SyncRunner::rememberPassword(const QString& accountId, const QString& password) {
    passwords_.insert(accountId, password);
    asked_.insert(accountId);
}

void SyncRunner::runSync() {
    QHash<QString, QString> handedOver;
    bool anyWithoutPassword = false;
    for (const calsync::Account& account : accounts_) {
        if (!account.needsPassword)
            anyWithoutPassword = true;
        else if (const auto it = passwords_.constFind(account.id); it != passwords_.cend())
            handedOver.insert(account.id, *it);
    }
    if (!anyWithoutPassword && handedOver.isEmpty()) {
        status_.lastError =
            QStringLiteral("没有输入密码，未同步（“日程”→“同步账户…”中可立即同步）");
        byHand_ = false;
        return finish();
    }
    phase_ = Phase::Syncing;
    const QByteArray input = calsync::passwordLines(handedOver);
    connect(job_, &SyncJob::finished, this, &SyncRunner::synced, Qt::SingleShotConnection);
    if (!job_->start(program_, calsync::syncArguments(!handedOver.isEmpty()), input))
        finish();
}

void SyncRunner::synced(const SyncJob::Result& result) {
    byHand_ = false;
    if (result.exitStatus == 0) {
        status_.lastSync = QDateTime::currentDateTime();
        status_.lastError.clear();
        const QString line =
            QString::fromUtf8(result.output).trimmed().section(QLatin1Char('\n'), 0, 0);
        const std::optional<calsync::Summary> summary = calsync::parseSummary(line);
        // A summary that cannot be read may hide changes: the store is read again.
        if (!summary || summary->changedHere())
            emit remoteChanged();
        return finish();
    }
    status_.lastError =
        overLimit_ ? overLimitText()
                   : calsync::failureText(result.exitStatus, calsync::reasonOf(result.errors));
    if (result.exitStatus == int(calsync::Status::Authentication)) {
        // One of the passwords given this run was refused: none is handed over again, and
        // the next sync by hand asks for them anew.
        passwords_.clear();
    }
    // A run that failed on its way may have written part of what it fetched (deletions
    // refused in one calendar leave the others' changes written).
    if (result.exitStatus == int(calsync::Status::Other) ||
        result.exitStatus == int(calsync::Status::DeletionsRefused))
        emit remoteChanged();
    finish();
}

QString SyncRunner::overLimitText() const {
    return QStringLiteral("同步超过 %1 分钟没有结束，已停止").arg(timing_.runLimitMs / 60'000);
}

void SyncRunner::finish() {
    phase_ = Phase::Idle;
    limit_->stop();
    if (status_.configured)
        periodic_->start(timing_.periodMs);
    emit statusChanged();
    if (again_) {
        again_ = false;
        trigger(byHand_ ? 0 : timing_.changeDelayMs);
    }
}
