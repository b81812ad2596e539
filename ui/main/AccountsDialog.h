// The accounts dialog (日程 → 同步账户…): the accounts the sync executable holds, each with
// its last sync or error, removable; and a new account found from a server address, a
// user name and a password ("查找日历"), its calendars ticked for syncing and one chosen
// for new events. Every command runs through SyncJob, so the dialog stays responsive and
// a search can be cancelled. The password lives in its field and in the executable's
// stdin only: never in settings, arguments or a log.
#pragma once

#include "ui/model/SyncCommand.h"
#include "ui/model/SyncJob.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class ChoiceBox;
class MessageLabel;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class SyncRunner;

class AccountsDialog : public QDialog {
    Q_OBJECT
public:
    // Asked before an account is removed; true goes ahead.
    using Confirm = std::function<bool(QWidget* parent, const QString& question)>;

    explicit AccountsDialog(SyncRunner& runner, QWidget* parent = nullptr);
    ~AccountsDialog() override;

    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    bool busy() const { return job_->running(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void colourMessages();
    void fitToContents(QScrollArea& scroll, QWidget& parts);
    void buildAccountsPart(QLayout* layout);
    void buildNewAccountPart(QLayout* layout);
    void listAccounts();
    void accountsListed(const SyncJob::Result& result);
    void findCalendars();
    void calendarsFound(const SyncJob::Result& result);
    void addAccount();
    void accountAdded(const SyncJob::Result& result);
    void removeAccount();
    void accountRemoved(const SyncJob::Result& result);
    // One command at a time; the inputs wait while it runs, "取消" ends it.
    void run(const QStringList& arguments, const QByteArray& input, const QString& doing,
             void (AccountsDialog::*done)(const SyncJob::Result&));
    void setBusy(bool busy, const QString& doing = {});
    void showProblem(const QString& text);
    void showPlainHttpWarning();
    void fillDefaultCalendars();
    void enableButtons();
    void showSyncState();
    QStringList tickedCalendars() const;

    SyncRunner& runner_;
    SyncJob* job_ = nullptr;
    Confirm confirm_;
    std::optional<calsync::Discovery> discovery_;
    std::vector<calsync::Account> accounts_;
    // An account added without a keyring: its password goes to the runner, for this run.
    struct Unkept {
        QString id;
        QString url;
        QString user;
        QString password;
    };
    std::optional<Unkept> unkept_;

    QListWidget* accountList_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QPushButton* syncNowButton_ = nullptr;
    QLabel* syncState_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    MessageLabel* plainHttpWarning_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QLabel* busyLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    MessageLabel* problem_ = nullptr;
    QListWidget* calendarList_ = nullptr;
    ChoiceBox* defaultCalendar_ = nullptr;
    QPushButton* addButton_ = nullptr;
    // Where the keys were when a command started.
    QPointer<QWidget> focusBefore_;
};

// Asks for the password of an account no keyring holds, without blocking the window;
// the answer (or its refusal) goes to the runner.
void askSyncPassword(QWidget* parent, SyncRunner& runner, const calsync::Account& account);
