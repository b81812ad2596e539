/*
 * Runs the dialog that lists the sync accounts, removes one, and adds a new one after looking up
 * its calendars. Each of these is a command of the sync program: run() starts the one shared
 * SyncJob and names the member that takes the result, setBusy() shuts the inputs meanwhile, and
 * that member opens them again before reading the result. Adding goes through findCalendars,
 * calendarsFound, the user's ticks and addAccount in that order, with discovery_ carrying the
 * server's answer between them. Syncing itself belongs to the SyncRunner, whose status changes
 * also renew the list here. askSyncPassword stands apart and passes one typed password, or a
 * refusal, to the runner.
 */
#include "ui/main/AccountsDialog.h"

#include "ui/main/DialogFit.h"
#include "ui/main/MonthPainter.h"
#include "ui/main/SpokenControls.h"
#include "ui/model/SyncRunner.h"
#include "ui/model/SyncTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1StringView(name));
    // Qt makes push buttons in a dialog auto-default, which would let whichever has the focus take
    // Return from 查找日历.
    button->setAutoDefault(false);
    return button;
}

// A square of the calendar's colour, outlined so a pale or missing colour still shows.
QIcon colourSwatch(const QColor& colour, int side) {
    QPixmap pixmap(side, side);
    // A new QPixmap starts with undefined pixels; cleared first, the middle stays see-through when
    // the colour is invalid and no brush is used.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(colour.isValid() ? QBrush(colour) : QBrush(Qt::NoBrush));
    // A one-pixel outline covers one pixel more than the width given: for side 16, a width of 15
    // paints columns 0 to 15, so the right and bottom edges stay inside the pixmap.
    painter.drawRect(0, 0, side - 1, side - 1);
    return QIcon(pixmap);
}

// The initial value of confirm_, through which removeAccount asks. No is the default button, so a
// stray Return keeps the account.
bool askYesNo(QWidget* parent, const QString& question) {
    return QMessageBox::question(parent, QStringLiteral("删除账户"), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

AccountsDialog::AccountsDialog(SyncRunner& runner, QWidget* parent)
    : QDialog(parent), runner_(runner), confirm_(askYesNo) {
    setObjectName(QStringLiteral("AccountsDialog"));
    setWindowTitle(QStringLiteral("同步账户"));
    // Made before the parts: 取消 is connected to it while they are built, and enableButtons, which
    // runs at the end of that, asks whether it is running.
    job_ = new SyncJob(this);

    // The parts scroll above the 关闭 button, which stays in view on a small screen.
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("accountsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields, not to their frame
    scroll->setWidgetResizable(true);
    auto* parts = new QWidget(scroll);
    auto* partsLayout = new QVBoxLayout(parts);
    partsLayout->setContentsMargins(0, 0, 0, 0);
    // Built before the new account's part, whose last steps call enableButtons; that reads the
    // account list and sets the buttons made here.
    buildAccountsPart(partsLayout);
    buildNewAccountPart(partsLayout);
    scroll->setWidget(parts);
    // Whatever brings a field the keys (Tab, its access key, the dialog's first focus)
    // brings it into view.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        // The signal is for the whole application: `now` is null when the focus leaves it, and may
        // be a widget of another window or the 关闭 button outside the scroll area.
        if (now && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now);
    });
    layout->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭(&L)"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The runner's own changes start a listing only when neither it nor this dialog's job is at
    // work, since the dialog has a single job for all its commands.
    connect(&runner_, &SyncRunner::statusChanged, this, [this] {
        showSyncState();
        // The accounts' own last sync and error, once a run has written them.
        if (!runner_.running() && !job_->running())
            listAccounts();
    });
    // Comes before fitToContents: it hides the progress bar, its label and 取消, and hidden widgets
    // do not count in a layout's size hint.
    setBusy(false);
    showSyncState();
    fitToContents(*scroll, *parts);
    address_->setFocus();
    // With no program there is nothing to run, so the reason is shown, the inputs are shut and the
    // accounts are not listed. enableButtons makes the same test, so later calls do not open the
    // buttons again.
    if (runner_.program().isEmpty()) {
        showProblem(QStringLiteral("没有找到同步程序 %1，无法同步。").arg(calsync::kProgramName));
        for (QWidget* input : std::initializer_list<QWidget*>{address_, user_, password_,
                                                              findButton_, syncNowButton_})
            input->setEnabled(false);
        return;
    }
    listAccounts();
}

// unkept_ is set from addAccount until the attempt fails, the keyring has the password or a
// listing hands it to the runner, so the dialog can be closed while it still holds one.
AccountsDialog::~AccountsDialog() {
    if (unkept_)
        unkept_->password.fill(QLatin1Char('\0'));
}

// The whole of the parts where the screen has room (a scroll area's own hint is capped
// at a few lines), with room for the scroll bar where it has not.
void AccountsDialog::fitToContents(QScrollArea& scroll, QWidget& parts) {
    const QMargins margins = layout()->contentsMargins();
    // Item 1 is the button box because the constructor adds it right after the scroll area;
    // another widget between them would be measured in its place.
    const QSize buttons = layout()->itemAt(1)->sizeHint();
    // With parts of 400 x 600, a scroll bar 15 wide, margins of 9, spacing 6 and buttons 25 high,
    // this is 400 + 15 + 18 = 433 by 600 + 6 + 25 + 18 = 649.
    const QSize whole(parts.sizeHint().width() + scroll.verticalScrollBar()->sizeHint().width() +
                          margins.left() + margins.right(),
                      parts.sizeHint().height() + layout()->spacing() + buttons.height() +
                          margins.top() + margins.bottom());
    fitDialogToScreen(*this, whole);
}

void AccountsDialog::buildAccountsPart(QLayout* layout) {
    auto* group = new QGroupBox(QStringLiteral("已有账户"), this);
    auto* inner = new QVBoxLayout(group);
    accountList_ = new QListWidget(group);
    accountList_->setObjectName(QStringLiteral("accountList"));
    accountList_->setAccessibleName(QStringLiteral("已有账户"));
    accountList_->setWordWrap(true);
    accountList_->setSpacing(3);
    accountList_->setMinimumHeight(fontMetrics().lineSpacing() * 7);
    inner->addWidget(accountList_);
    auto* row = new QHBoxLayout;
    removeButton_ = makeButton(QStringLiteral("删除账户(&R)…"), "removeAccount", group);
    syncNowButton_ = makeButton(QStringLiteral("立即同步(&Y)"), "syncNow", group);
    syncState_ = new QLabel(group);
    syncState_->setObjectName(QStringLiteral("syncState"));
    // One line, not wrapped: a wrapping label in this row let the dialog's layout take
    // its fields below their own height.
    row->addWidget(removeButton_);
    row->addWidget(syncNowButton_);
    row->addWidget(syncState_, 1);
    inner->addLayout(row);
    layout->addWidget(group);

    // Removal depends on the selection, so its button has to be judged again each time that
    // changes.
    connect(accountList_, &QListWidget::itemSelectionChanged, this, &AccountsDialog::enableButtons);
    connect(removeButton_, &QPushButton::clicked, this, &AccountsDialog::removeAccount);
    // Goes straight to the runner, not through job_, so the inputs stay open during a sync; its
    // progress comes back by statusChanged.
    connect(syncNowButton_, &QPushButton::clicked, &runner_, &SyncRunner::syncNow);
}

void AccountsDialog::buildNewAccountPart(QLayout* layout) {
    auto* group = new QGroupBox(QStringLiteral("添加账户"), this);
    auto* inner = new QVBoxLayout(group);
    auto* form = new QFormLayout;
    address_ = new QLineEdit(group);
    address_->setObjectName(QStringLiteral("serverAddress"));
    address_->setPlaceholderText(QStringLiteral("https://dav.example.com/"));
    // Room for an address and a reason on one line. (Set on the dialog itself, a minimum
    // would keep its layout from setting the whole minimum size.)
    address_->setMinimumWidth(fontMetrics().height() * 20);
    user_ = new QLineEdit(group);
    user_->setObjectName(QStringLiteral("userName"));
    password_ = new QLineEdit(group);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("服务器地址(&A)："), address_);
    form->addRow(QStringLiteral("用户名(&U)："), user_);
    form->addRow(QStringLiteral("密码(&P)："), password_);
    inner->addLayout(form);

    plainHttpWarning_ = new MessageLabel(group);
    plainHttpWarning_->setText(calsync::kPlainHttpWarning);
    plainHttpWarning_->setObjectName(QStringLiteral("plainHttpWarning"));
    plainHttpWarning_->setWordWrap(true);
    inner->addWidget(plainHttpWarning_);

    auto* row = new QHBoxLayout;
    findButton_ = makeButton(QStringLiteral("查找日历(&F)"), "findCalendars", group);
    busyBar_ = new QProgressBar(group);
    busyBar_->setObjectName(QStringLiteral("busyBar"));
    busyBar_->setRange(0, 0); // no measure of progress: moves while a command runs
    busyBar_->setTextVisible(false);
    busyBar_->setMaximumWidth(fontMetrics().averageCharWidth() * 12);
    busyLabel_ = new QLabel(group);
    busyLabel_->setObjectName(QStringLiteral("busyLabel"));
    cancelButton_ = makeButton(QStringLiteral("取消(&C)"), "cancel", group);
    row->addWidget(findButton_);
    row->addWidget(busyBar_);
    row->addWidget(busyLabel_);
    row->addWidget(cancelButton_);
    row->addStretch(1);
    inner->addLayout(row);

    problem_ = new MessageLabel(group);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problem_->hide();
    inner->addWidget(problem_);

    auto* calendarsLabel = new QLabel(QStringLiteral("勾选要同步的日历(&K)："), group);
    inner->addWidget(calendarsLabel);
    calendarList_ = new QListWidget(group);
    calendarList_->setObjectName(QStringLiteral("calendarList"));
    calendarList_->setAccessibleName(QStringLiteral("要同步的日历"));
    // addRow ties a label to its field by itself; this label stands outside a form, so without the
    // buddy its access key would lead nowhere.
    calendarsLabel->setBuddy(calendarList_);
    calendarList_->setMinimumHeight(fontMetrics().lineSpacing() * 5);
    inner->addWidget(calendarList_);
    auto* defaultForm = new QFormLayout;
    defaultCalendar_ = new ChoiceBox(group);
    defaultCalendar_->setObjectName(QStringLiteral("defaultCalendar"));
    defaultForm->addRow(QStringLiteral("新日程存入(&W)："), defaultCalendar_);
    inner->addLayout(defaultForm);
    addButton_ = makeButton(QStringLiteral("添加账户(&D)"), "addAccount", group);
    inner->addWidget(addButton_, 0, Qt::AlignRight);
    layout->addWidget(group);

    // Calendars found at another address or for another user are not this one's.
    for (QLineEdit* field : {address_, user_}) {
        connect(field, &QLineEdit::textChanged, this, [this] {
            // Without discovery_ the 添加账户 button is shut by enableButtons. Clearing a list widget
            // sends no itemChanged, so the choices for new events have to be refilled here by
            // hand.
            discovery_.reset();
            calendarList_->clear();
            fillDefaultCalendars();
            showPlainHttpWarning();
        });
    }
    // Return in a field searches, as the default button; it never closes the dialog.
    findButton_->setDefault(true);
    connect(findButton_, &QPushButton::clicked, this, &AccountsDialog::findCalendars);
    connect(cancelButton_, &QPushButton::clicked, job_, &SyncJob::cancel);
    // itemChanged comes for a tick but also for a change of an item's icon, flags or data, which
    // is why calendarsFound fills the list with its signals blocked.
    connect(calendarList_, &QListWidget::itemChanged, this, &AccountsDialog::fillDefaultCalendars);
    connect(addButton_, &QPushButton::clicked, this, &AccountsDialog::addAccount);
    showPlainHttpWarning();
    colourMessages();
}

// The messages in the theme's colours, again whenever the theme changes.
void AccountsDialog::colourMessages() {
    plainHttpWarning_->setStyleSheet(warningStyleSheet(palette()));
    problem_->setStyleSheet(errorStyleSheet(palette()));
}

void AccountsDialog::changeEvent(QEvent* event) {
    // A palette change can arrive before the labels are built. problem_ is the later of the two,
    // so once it is set both can be styled.
    if (event->type() == QEvent::PaletteChange && problem_)
        colourMessages();
    QDialog::changeEvent(event);
}

void AccountsDialog::run(const QStringList& arguments, const QByteArray& input,
                         const QString& doing,
                         void (AccountsDialog::*done)(const SyncJob::Result&)) {
    // Connected before the start so that no finish is missed. The connection ends as it fires, so
    // a receiver may itself call run() for another command, as accountAdded does through
    // listAccounts.
    connect(job_, &SyncJob::finished, this, done, Qt::SingleShotConnection);
    if (!job_->start(runner_.program(), arguments, input)) {
        // A connection left behind would pass the next command's result to this receiver as well
        // as to its own.
        disconnect(job_, &SyncJob::finished, this, done);
        return;
    }
    setBusy(true, doing);
}

void AccountsDialog::setBusy(bool busy, const QString& doing) {
    // The keys stay with the user: on 取消 while a command runs (never on 关闭, where Enter
    // would close the dialog), back where they were once it is over, before 取消 hides.
    QWidget* focus = focusWidget();
    const auto inputs = {
        static_cast<QWidget*>(address_),         static_cast<QWidget*>(user_),
        static_cast<QWidget*>(password_),        static_cast<QWidget*>(calendarList_),
        static_cast<QWidget*>(defaultCalendar_), static_cast<QWidget*>(accountList_)};
    busyLabel_->setText(doing);
    if (busy) {
        // 取消 is not remembered as the place to go back to, since it is hidden when the command
        // ends; an earlier place is kept instead.
        if (focus && focus != cancelButton_)
            focusBefore_ = focus;
        for (QWidget* shown : {static_cast<QWidget*>(busyBar_), static_cast<QWidget*>(busyLabel_),
                               static_cast<QWidget*>(cancelButton_)})
            shown->setVisible(true);
        if (focus && isAncestorOf(focus))
            cancelButton_->setFocus();
        // Only after 取消 has the focus: when a focused widget is disabled, Qt moves the focus along
        // the tab order, which could end on 关闭.
        for (QWidget* input : inputs)
            input->setEnabled(false);
        return enableButtons();
    }
    // Inputs and buttons are opened before the focus goes back, as a disabled widget cannot take
    // it. After a search started with 查找日历, for example, that button is enabled again here and
    // gets the keys.
    for (QWidget* input : inputs)
        input->setEnabled(true);
    enableButtons();
    if (!focus || focus == cancelButton_ || !focus->isEnabled()) {
        QWidget* back = focusBefore_;
        // The remembered widget may have become disabled or hidden meanwhile; then the address
        // takes the focus, or the account list when the address is shut too.
        if (!back || !back->isEnabled() || !back->isVisibleTo(this))
            back = address_->isEnabled() ? static_cast<QWidget*>(address_) : accountList_;
        back->setFocus();
    }
    for (QWidget* shown : {static_cast<QWidget*>(busyBar_), static_cast<QWidget*>(busyLabel_),
                           static_cast<QWidget*>(cancelButton_)})
        shown->setVisible(false);
}

// The one place that decides what the four buttons allow. Whatever changes the address, the ticks,
// the selection, the accounts or the job's state has to lead here.
void AccountsDialog::enableButtons() {
    const bool idle = !job_->running() && !runner_.program().isEmpty();
    findButton_->setEnabled(idle && !address_->text().trimmed().isEmpty());
    // The index is -1 while no calendar is ticked: unticking the last one empties the choice box
    // and so shuts this button.
    addButton_->setEnabled(idle && discovery_ && defaultCalendar_->currentIndex() >= 0);
    // Only an account the user sees chosen is removed.
    removeButton_->setEnabled(idle && !accountList_->selectedItems().isEmpty());
    // Not tied to `idle`: the sync is the runner's work and may start while this dialog's job is
    // busy.
    syncNowButton_->setEnabled(!runner_.program().isEmpty() && !accounts_.empty());
}

void AccountsDialog::showProblem(const QString& text) {
    problem_->say(text);
}

void AccountsDialog::showPlainHttpWarning() {
    // Either the address as typed or the server's answer can call for the warning. Editing a field
    // drops discovery_ first, so from then on only the typed address counts.
    const bool warned =
        calsync::isPlainHttp(address_->text()) || (discovery_ && discovery_->insecure);
    // Shown, it tells by itself.
    plainHttpWarning_->setVisible(warned);
    enableButtons();
}

void AccountsDialog::showSyncState() {
    if (runner_.running())
        return syncState_->setText(QStringLiteral("正在同步…"));
    syncState_->setText(calsync::statusText(runner_.status(), QDateTime::currentDateTime()));
}

// ---- the accounts held ----------------------------------------------------------------

void AccountsDialog::listAccounts() {
    run(calsync::accountsArguments(), {}, QStringLiteral("正在读取账户…"),
        &AccountsDialog::accountsListed);
}

void AccountsDialog::accountsListed(const SyncJob::Result& result) {
    setBusy(false);
    // Stays empty both when the command failed and when its output could not be parsed. The list
    // and accounts_ then keep what they had, and a cancelled reading is not reported.
    std::optional<std::vector<calsync::Account>> accounts;
    if (result.exitStatus == 0)
        accounts = calsync::parseAccounts(result.output);
    if (!accounts) {
        if (!result.cancelled)
            showProblem(QStringLiteral("无法读取已有账户：") +
                        calsync::failureText(result.exitStatus, calsync::reasonOf(result.errors)));
        return;
    }
    // accounts_ and the list are filled together in the same order, so row n is accounts_[n];
    // removeAccount relies on this, and sorting the list would break it.
    accounts_ = std::move(*accounts);
    accountList_->clear();
    const QDateTime now = QDateTime::currentDateTime();
    for (const calsync::Account& account : accounts_) {
        auto* item = new QListWidgetItem(calsync::accountText(account, now), accountList_);
        item->setData(Qt::UserRole, account.id);
    }
    // Set here when accountAdded met a missing keyring. A listing that failed or was cancelled has
    // returned above, so the password waits for the next one that succeeds.
    if (unkept_) {
        // Without a keyring the account holds no password; this run of the program does.
        for (const calsync::Account& account : accounts_) {
            // The id decides when the program gave one; otherwise address and user together find
            // the new account.
            if (account.id == unkept_->id ||
                (unkept_->id.isEmpty() && account.url == unkept_->url &&
                 account.user == unkept_->user))
                runner_.rememberPassword(account.id, unkept_->password);
        }
        unkept_->password.fill(QLatin1Char('\0'));
        unkept_.reset();
        // Only now, with the password remembered, can the new account sync; accountAdded leaves
        // this step out when there is no keyring.
        runner_.syncNow();
    }
    enableButtons();
}

void AccountsDialog::removeAccount() {
    const int row = accountList_->currentRow();
    // A list can keep a current row with nothing selected, so both are checked, and the row is
    // tested for being negative before it is turned into an unsigned index.
    if (accountList_->selectedItems().isEmpty() || row < 0 || size_t(row) >= accounts_.size())
        return;
    const calsync::Account& account = accounts_[size_t(row)];
    const QString question =
        QStringLiteral(
            "删除账户 %1 — %2？\n已同步到本机的日程会留下，作为本机的日程；服务器上的日程不变。")
            .arg(account.user, account.url);
    if (!confirm_(this, question))
        return;
    run(calsync::removeAccountArguments(account.id), {}, QStringLiteral("正在删除账户…"),
        &AccountsDialog::accountRemoved);
}

void AccountsDialog::accountRemoved(const SyncJob::Result& result) {
    setBusy(false);
    if (result.exitStatus != 0 && !result.cancelled)
        showProblem(QStringLiteral("账户没有删除：") +
                    calsync::failureText(result.exitStatus, calsync::reasonOf(result.errors)));
    // The runner reads the accounts again too: with none left it stops and says nothing.
    runner_.syncNow();
}

// ---- a new account --------------------------------------------------------------------

void AccountsDialog::findCalendars() {
    // The last message and the last result go first, so that a search that fails or is cancelled
    // leaves no old calendars to add.
    showProblem({});
    discovery_.reset();
    calendarList_->clear();
    fillDefaultCalendars();
    // Other processes can read a program's arguments, so the password travels in the job's input
    // and only address and user are arguments. Blanks around the address are cut; the user name is
    // passed as typed.
    run(calsync::discoverArguments(address_->text().trimmed(), user_->text()),
        calsync::passwordLine(password_->text()), QStringLiteral("正在查找日历…"),
        &AccountsDialog::calendarsFound);
}

void AccountsDialog::calendarsFound(const SyncJob::Result& result) {
    setBusy(false);
    if (result.cancelled)
        return showProblem(QStringLiteral("已取消查找。"));
    if (result.exitStatus != 0)
        return showProblem(
            calsync::accountFailureText(result.exitStatus, calsync::reasonOf(result.errors)));
    discovery_ = calsync::parseDiscovery(result.output);
    if (!discovery_)
        return showProblem(QStringLiteral("同步程序的回答无法读取。"));
    // No return here: the steps below then run on an empty list, the choice box stays empty and
    // 添加账户 stays shut.
    if (discovery_->calendars.empty())
        showProblem(QStringLiteral("这个账户在服务器上没有日历。"));
    const int side = fontMetrics().height();
    {
        // Otherwise the setters below would each send itemChanged and refill the choice box from a
        // half-made list; it is filled once, after the loop.
        const QSignalBlocker quiet(calendarList_);
        for (const calsync::Calendar& calendar : discovery_->calendars) {
            // A calendar without a name is shown by its href, so the row is never blank for that
            // reason.
            auto* item = new QListWidgetItem(
                calendar.name.isEmpty() ? calendar.href : calendar.name, calendarList_);
            item->setIcon(colourSwatch(calendar.colour, side));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            // The href, not the shown name, is what tickedCalendars and the choice box hand to the
            // program; two calendars may have the same name.
            item->setData(Qt::UserRole, calendar.href);
            item->setToolTip(calendar.lunar
                                 ? calendar.href + QStringLiteral("（服务器能读农历规则）")
                                 : calendar.href);
        }
    }
    fillDefaultCalendars();
    showPlainHttpWarning();
}

// Reads the same ticks as fillDefaultCalendars, so the calendar chosen for new events is one of
// those returned.
QStringList AccountsDialog::tickedCalendars() const {
    QStringList hrefs;
    for (int i = 0; i < calendarList_->count(); ++i) {
        const QListWidgetItem* item = calendarList_->item(i);
        if (item->checkState() == Qt::Checked)
            hrefs << item->data(Qt::UserRole).toString();
    }
    return hrefs;
}

// The calendars new events can go to: the ticked ones, the choice kept where it can be.
void AccountsDialog::fillDefaultCalendars() {
    // Read before clear() loses it. With A, B and C ticked and B chosen, unticking A refills the
    // box with B and C, and B is found at 0 and stays. Unticking B instead leaves A and C, and A
    // is chosen, since a combo box makes its first added item current.
    const QString chosen = defaultCalendar_->currentData().toString();
    defaultCalendar_->clear();
    for (int i = 0; i < calendarList_->count(); ++i) {
        const QListWidgetItem* item = calendarList_->item(i);
        if (item->checkState() == Qt::Checked)
            defaultCalendar_->addItem(item->icon(), item->text(), item->data(Qt::UserRole));
    }
    if (const int keep = defaultCalendar_->findData(chosen); keep >= 0)
        defaultCalendar_->setCurrentIndex(keep);
    enableButtons();
}

void AccountsDialog::addAccount() {
    // The same conditions as for the button, checked again because discovery_ is read just below.
    if (!discovery_ || defaultCalendar_->currentIndex() < 0)
        return;
    // Set before run(), as accountAdded uses unkept_ without asking whether it is there. The
    // address kept is the one the search returned, not the one typed, so it matches what is sent
    // to the program.
    unkept_ = Unkept{{}, discovery_->url, user_->text(), password_->text()};
    run(calsync::addAccountArguments(discovery_->url, user_->text(), tickedCalendars(),
                                     defaultCalendar_->currentData().toString()),
        calsync::passwordLine(password_->text()), QStringLiteral("正在添加账户…"),
        &AccountsDialog::accountAdded);
}

void AccountsDialog::accountAdded(const SyncJob::Result& result) {
    setBusy(false);
    const auto status = calsync::Status(result.exitStatus);
    // NoKeyring counts as success: the account was added, but its password was not stored.
    if (result.exitStatus == 0 || status == calsync::Status::NoKeyring) {
        if (status == calsync::Status::NoKeyring) {
            // The first line of the output is the new account's id: "a1\nmore\n" gives "a1". With
            // no output the id stays empty, and accountsListed goes by address and user.
            unkept_->id =
                QString::fromUtf8(result.output).trimmed().section(QLatin1Char('\n'), 0, 0);
            showProblem(
                QStringLiteral("没有可用的密钥环：密码只留在内存里，下次启动时会再询问一次。"));
        } else {
            unkept_->password.fill(QLatin1Char('\0'));
            unkept_.reset();
            showProblem({});
            runner_.syncNow();
        }
        password_->clear();
        {
            const QSignalBlocker quiet(address_);
            address_->clear();
        }
        user_->clear();
        // Done by hand, since address_ was emptied with its signals blocked and a user field that
        // was already empty reports no change.
        discovery_.reset();
        calendarList_->clear();
        fillDefaultCalendars();
        showPlainHttpWarning();
        // Comes last, as it starts the next command and shuts the inputs again. It does not clear
        // the message, so the note on the missing keyring stays in view while the accounts are
        // read.
        return listAccounts();
    }
    // After a failure or a cancel only unkept_ is dropped; the fields, the calendars found and
    // their ticks stay for another try.
    unkept_->password.fill(QLatin1Char('\0'));
    unkept_.reset();
    if (!result.cancelled)
        showProblem(
            calsync::accountFailureText(result.exitStatus, calsync::reasonOf(result.errors)));
}

// ---- a password for this run ----------------------------------------------------------

void askSyncPassword(QWidget* parent, SyncRunner& runner, const calsync::Account& account) {
    auto* dialog = new QInputDialog(parent);
    dialog->setObjectName(QStringLiteral("syncPassword"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("同步密码"));
    dialog->setLabelText(
        QStringLiteral("密钥环里没有账户 %1（%2）的密码。\n请输入密码（只在这次运行中记住，不保存）：")
            .arg(account.user, account.url));
    dialog->setTextEchoMode(QLineEdit::Password);
    // Copied, because the answer comes after this function has returned, when the caller's account
    // may no longer exist.
    const QString id = account.id;
    // The runner as context: no answer reaches a runner that is gone.
    QObject::connect(
        dialog, &QInputDialog::textValueSelected, &runner,
        [&runner, id](const QString& password) { runner.providePassword(id, password); });
    // Closing the window by its frame rejects it too, so the runner hears of a refusal then as
    // well as on the cancel button.
    QObject::connect(dialog, &QDialog::rejected, &runner,
                     [&runner, id] { runner.declinePassword(id); });
    // The windows stay usable (and closable) while it waits for an answer.
    dialog->setModal(false);
    // Returns at once; the answer arrives later through one of the two connections, and the dialog
    // deletes itself when it closes.
    dialog->show();
}
