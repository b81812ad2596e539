// When the window program syncs its agenda, and what it knows of the outcome. The sync
// itself runs in the separate executable (SyncJob), one run at a time; a run reads the
// accounts first (none: nothing more runs, and only start() or syncNow() reads them again),
// asks for the passwords no keyring holds, once per program run, and then syncs every
// account.
//
// Triggers: a few seconds after start(), a few seconds after localChanged() (debounced: a
// burst of edits is one sync), when NetworkManager reports the network back (on the
// system bus; the window process does not load QtNetwork, so QNetworkInformation is not
// used), and every 15 minutes while accounts exist. Two timers only, both idle between
// triggers.
#pragma once

#include "ui/model/SyncCommand.h"
#include "ui/model/SyncJob.h"
#include "ui/model/SyncTexts.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <vector>

class QTimer;

class SyncRunner : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int startDelayMs = 5'000;   // after the first paint, not during start-up
        int changeDelayMs = 3'000;  // after the last of a burst of local changes
        int networkDelayMs = 5'000; // names and routes settle after a connection comes up
        int periodMs = 15 * 60'000;
        // A run still going after this is stopped (a server that never answers must not
        // end syncing for the rest of the program's run); far above a first sync's time.
        int runLimitMs = 30 * 60'000;
    };

    // `program`: the sync executable (calsync::findSyncProgram); empty: nothing ever runs.
    explicit SyncRunner(QString program, QObject* parent = nullptr);
    SyncRunner(QString program, Timing timing, QObject* parent = nullptr);
    ~SyncRunner() override;

    // The executable beside this program or in the installed libexec folder.
    static QString installedProgram();

    // Arms the first sync, startDelayMs from now.
    void start();

    const QString& program() const { return program_; }
    bool running() const { return phase_ != Phase::Idle; }
    const calsync::SyncStatus& status() const { return status_; }
    const std::vector<calsync::Account>& accounts() const { return accounts_; }

    // The answer to passwordNeeded(): kept in memory for this run of the program only.
    void providePassword(const QString& accountId, const QString& password);
    // No answer: that account is left out until the user syncs by hand.
    void declinePassword(const QString& accountId);
    // A password the accounts dialog already holds for an account no keyring stores.
    void rememberPassword(const QString& accountId, const QString& password);

    // True when NetworkManager's state change from `previous` to `now` means connectivity
    // came back (NM_STATE_CONNECTED_LOCAL and above count as connected).
    static bool networkCameBack(uint previous, uint now);

public slots:
    // The user's own edit of the agenda: a sync a few seconds after the last one.
    void localChanged();
    // The user asked: at once (after a run going now), asking again for a password that
    // was declined.
    void syncNow();

signals:
    // A sync downloaded or deleted events in the store: they are to be read again.
    void remoteChanged();
    // status(), running() or accounts() changed.
    void statusChanged();
    // The account's password is not in a keyring: answer with providePassword() or
    // declinePassword(); the run waits for the answer.
    void passwordNeeded(const calsync::Account& account);

private slots:
    void networkStateChanged(uint state);

private:
    enum class Phase { Idle, ReadingAccounts, AskingPasswords, Syncing };

    void trigger(int delayMs);
    void begin();
    void accountsRead(const SyncJob::Result& result);
    void askNextPassword();
    void runSync();
    void synced(const SyncJob::Result& result);
    void finish();
    QString overLimitText() const;

    QString program_;
    Timing timing_;
    SyncJob* job_ = nullptr;
    QTimer* soon_ = nullptr;     // the debounced single shot of every trigger
    QTimer* periodic_ = nullptr; // every periodMs while accounts exist
    QTimer* limit_ = nullptr;    // armed only while a run goes
    bool overLimit_ = false;
    Phase phase_ = Phase::Idle;
    bool again_ = false;     // a trigger came during a run: one more run after it
    bool byHand_ = false;    // the run (or the next) was asked for by the user
    bool noAccount_ = false; // the last read found none
    uint networkState_ = 0;

    std::vector<calsync::Account> accounts_;
    calsync::SyncStatus status_;
    // Passwords that no keyring holds, for this run of the program only.
    QHash<QString, QString> passwords_;
    QSet<QString> asked_; // accounts already asked for this run
    std::deque<calsync::Account> toAsk_;
};
