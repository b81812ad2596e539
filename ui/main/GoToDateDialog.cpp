#include "ui/main/GoToDateDialog.h"

#include "ui/main/AccessibleControls.h"
#include "ui/main/DateMoves.h"
#include "ui/main/MonthPainter.h"
#include "ui/main/SpokenControls.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <initializer_list>
#include <utility>

using GoToDate::LunarEntry;

namespace {

// A month of the month list as its item data: the number, and 0x100 for the leap month.
int monthKey(int month, bool leap) {
    return month | (leap ? 0x100 : 0);
}

// The calendar popup names months and weekdays in Chinese whatever the user's locale, as
// the rest of the program does.
QLocale chineseLocale() {
    const QLocale user;
    return user.language() == QLocale::Chinese ? user : QLocale(QLocale::Chinese, QLocale::China);
}

} // namespace

GoToDate::Range goToRange() {
    return {QDate(kFirstTableYear, 1, 1), QDate(kLastTableYear, 12, 31)};
}

QString spokenEntry(const QString& shownEntry, bool lunar, const QString& counterpart) {
    return (lunar ? QStringLiteral("农历 ") : QStringLiteral("公历 ")) + shownEntry + u'，' +
           counterpart;
}

GoToDateDialog::GoToDateDialog(QDate start, const GoToDate::Range& range, Way way, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      range_(range) {
    setObjectName(QStringLiteral("frmGoTo"));
    setWindowTitle(QStringLiteral("转到日期"));
    buildWidgets();
    settle_ = new QTimer(this);
    settle_->setObjectName(QStringLiteral("settle"));
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &GoToDateDialog::tellOutcome);

    dtpSolar_->setDate(start);
    setLunarEntry(GoToDate::lunarEntryOf(start).value_or(LunarEntry{start.year(), 1, false, 1}));
    (way == Way::Lunar ? optLunar_ : optSolar_)->setChecked(true);

    connect(dtpSolar_, &QDateEdit::dateChanged, this, &GoToDateDialog::entryChanged);
    connect(spnLunarYear_, &QSpinBox::valueChanged, this, [this] {
        fillLunarMonths();
        entryChanged();
    });
    connect(cboLunarMonth_, &QComboBox::currentIndexChanged, this,
            &GoToDateDialog::lunarMonthChosen);
    connect(cboLunarDay_, &QComboBox::currentIndexChanged, this, &GoToDateDialog::lunarDayChosen);
    connect(optLunar_, &QRadioButton::toggled, this, &GoToDateDialog::showOutcome);
    connect(buttons_, &QDialogButtonBox::accepted, this, &GoToDateDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &GoToDateDialog::reject);
    // A field taking the focus (a click, a Tab) makes its calendar the way in.
    for (QWidget* field :
         std::initializer_list<QWidget*>{dtpSolar_, spnLunarYear_, cboLunarMonth_, cboLunarDay_})
        field->installEventFilter(this);
    // A window manager may activate the main or the information window on a click while
    // the dialog is open, and then the keys reach no one: the dialog takes them back, as a
    // modal dialog does on Windows.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (focus && focus != windowHandle() && focus->type() != Qt::Popup &&
            QApplication::activeModalWidget() == this)
            activateWindow();
    });
    showOutcome();
    (way == Way::Lunar ? static_cast<QWidget*>(spnLunarYear_) : dtpSolar_)->setFocus();
}

void GoToDateDialog::buildWidgets() {
    optSolar_ = new QRadioButton(QStringLiteral("公历(&S)"), this);
    optSolar_->setObjectName(QStringLiteral("optSolar"));
    optLunar_ = new QRadioButton(QStringLiteral("农历(&L)"), this);
    optLunar_->setObjectName(QStringLiteral("optLunar"));

    // Any day the program can hold may be typed; one outside the range is refused with
    // the range named, rather than silently held at its ends.
    dtpSolar_ = new QDateEdit(this);
    dtpSolar_->setObjectName(QStringLiteral("dtpSolar"));
    dtpSolar_->setDateRange(QDate(kEarliestYear, 1, 1), QDate(kLatestYear, 12, 31));
    dtpSolar_->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    dtpSolar_->setLocale(chineseLocale());
    // The month to pick a day from is a window of our own, made when it opens and gone
    // when it closes: Qt's own popup, once made, stays hidden beside the entry and sends
    // screen readers focus events from its table at every change of the date.
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("cmdPickDate"));
    pick->setArrowType(Qt::DownArrow);
    pick->setAccessibleName(QStringLiteral("选择日期"));
    pick->setToolTip(QStringLiteral("选择日期"));
    // Alt+Down or F4 in the entry opens it from the keyboard; the button is for the mouse.
    pick->setFocusPolicy(Qt::NoFocus);
    connect(pick, &QToolButton::clicked, this, &GoToDateDialog::openCalendar);

    spnLunarYear_ = new QSpinBox(this);
    spnLunarYear_->setObjectName(QStringLiteral("spnLunarYear"));
    spnLunarYear_->setRange(kEarliestYear, kLatestYear);
    spnLunarYear_->setSuffix(QStringLiteral("年"));
    cboLunarMonth_ = new ChoiceBox(this);
    cboLunarMonth_->setObjectName(QStringLiteral("cboLunarMonth"));
    cboLunarDay_ = new ChoiceBox(this);
    cboLunarDay_->setObjectName(QStringLiteral("cboLunarDay"));
    // The radio buttons label the rows; the entry and the year are named by themselves,
    // the lists by their labels, which also take the keys to them.
    dtpSolar_->setAccessibleName(QStringLiteral("公历日期"));
    spnLunarYear_->setAccessibleName(QStringLiteral("农历年"));
    auto* lblMonth = new QLabel(QStringLiteral("月(&M)"), this);
    lblMonth->setObjectName(QStringLiteral("lblLunarMonth"));
    lblMonth->setBuddy(cboLunarMonth_);
    auto* lblDay = new QLabel(QStringLiteral("日(&D)"), this);
    lblDay->setObjectName(QStringLiteral("lblLunarDay"));
    lblDay->setBuddy(cboLunarDay_);

    // One line below the entries: the counterpart, or in its place why the window cannot
    // go there. Each is wide enough for the longest text, so the dialog keeps its size.
    const int lineWidth = fontMetrics().horizontalAdvance(GoToDate::outsideRangeText(range_));
    lblCounterpart_ = new QLabel(this);
    lblCounterpart_->setObjectName(QStringLiteral("lblCounterpart"));
    lblCounterpart_->setMinimumWidth(lineWidth);
    lblRefusal_ = new MessageLabel(this);
    lblRefusal_->setObjectName(QStringLiteral("lblRefusal"));
    lblRefusal_->setMinimumWidth(lineWidth);
    lblRefusal_->setStyleSheet(errorStyleSheet(palette()));
    lblRefusal_->hide();

    buttons_ = new QDialogButtonBox(this);
    buttons_->setObjectName(QStringLiteral("buttons"));
    QPushButton* ok = buttons_->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons_->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(0);
    dateRow->addWidget(dtpSolar_, 1);
    dateRow->addWidget(pick);
    auto* grid = new QGridLayout(this);
    grid->addWidget(optSolar_, 0, 0);
    grid->addLayout(dateRow, 0, 1, 1, 5);
    grid->addWidget(optLunar_, 1, 0);
    grid->addWidget(spnLunarYear_, 1, 1);
    grid->addWidget(lblMonth, 1, 2);
    grid->addWidget(cboLunarMonth_, 1, 3);
    grid->addWidget(lblDay, 1, 4);
    grid->addWidget(cboLunarDay_, 1, 5);
    grid->addWidget(lblCounterpart_, 2, 0, 1, 6);
    grid->addWidget(lblRefusal_, 2, 0, 1, 6);
    grid->addWidget(buttons_, 3, 0, 1, 6);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Keyboard order: each way in, then its fields, then the buttons.
    setTabOrder(optSolar_, dtpSolar_);
    setTabOrder(dtpSolar_, optLunar_);
    setTabOrder(optLunar_, spnLunarYear_);
    setTabOrder(spnLunarYear_, cboLunarMonth_);
    setTabOrder(cboLunarMonth_, cboLunarDay_);
    setTabOrder(cboLunarDay_, ok);
    setTabOrder(ok, cancel);
}

GoToDateDialog::Way GoToDateDialog::way() const {
    return optLunar_->isChecked() ? Way::Lunar : Way::Gregorian;
}

bool GoToDateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dtpSolar_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 ||
            (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)) {
            openCalendar();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        (watched == dtpSolar_ ? optSolar_ : optLunar_)->setChecked(true);
        // The keys come back (the dialog shown, activated again): the year is selected, so
        // what is typed replaces it. A click keeps the place it was made at. Qt's own
        // focus handling runs after this filter, hence the later turn.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == dtpSolar_)
                QTimer::singleShot(0, dtpSolar_, [this] {
                    dtpSolar_->setSelectedSection(QDateTimeEdit::YearSection);
                });
            else if (watched == spnLunarYear_)
                QTimer::singleShot(0, spnLunarYear_, [this] { spnLunarYear_->selectAll(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The month of the entry's day, Sunday first as in the month grid; a day chosen there is
// the entry's.
void GoToDateDialog::openCalendar() {
    auto* calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("calendarPopup"));
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setLocale(chineseLocale());
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setDateRange(dtpSolar_->minimumDate(), dtpSolar_->maximumDate());
    calendar->setSelectedDate(dtpSolar_->date());
    const auto choose = [this, calendar](QDate day) {
        dtpSolar_->setDate(day);
        calendar->close();
    };
    connect(calendar, &QCalendarWidget::clicked, this, choose);
    connect(calendar, &QCalendarWidget::activated, this, choose);
    // Below the entry, or above it where the screen ends first; never off the screen.
    calendar->adjustSize();
    const QRect entry(dtpSolar_->mapToGlobal(QPoint(0, 0)), dtpSolar_->size());
    const QRect screen = dtpSolar_->screen()->availableGeometry();
    QPoint at = entry.bottomLeft() + QPoint(0, 1);
    if (at.y() + calendar->height() > screen.bottom())
        at.setY(entry.top() - calendar->height());
    at.setX(qBound(screen.left(), at.x(), screen.right() + 1 - calendar->width()));
    at.setY(qMax(screen.top(), at.y()));
    calendar->move(at);
    calendar->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

// The entry of the way in was changed: the other one shows the same day, where it can.
void GoToDateDialog::entryChanged() {
    entryMoved_ = true;
    const GoToDate::Outcome now = outcome();
    if (now.day.isValid()) {
        if (way() == Way::Lunar) {
            const QSignalBlocker block(dtpSolar_);
            dtpSolar_->setDate(now.day);
        } else if (const auto entry = GoToDate::lunarEntryOf(now.day)) {
            setLunarEntry(*entry);
        }
    }
    showOutcome();
}

// A year outside the tables lists nothing: its lists are disabled, not left as empty stops
// on the way to the buttons.
void GoToDateDialog::enableLunarLists() {
    cboLunarMonth_->setEnabled(cboLunarMonth_->count() > 0);
    cboLunarDay_->setEnabled(cboLunarDay_->count() > 0);
}

GoToDate::Outcome GoToDateDialog::outcome() const {
    if (way() == Way::Lunar)
        return GoToDate::fromLunar(lunarEntry(), range_);
    return GoToDate::fromGregorian(dtpSolar_->date(), range_);
}

LunarEntry GoToDateDialog::lunarEntry() const {
    const int key = cboLunarMonth_->currentData().toInt();
    // No month listed (a year outside the tables): the entry names no month.
    return {spnLunarYear_->value(), key & 0xFF, (key & 0x100) != 0,
            cboLunarDay_->currentIndex() + 1};
}

void GoToDateDialog::setLunarEntry(const LunarEntry& entry) {
    wantedLunar_ = entry;
    const QSignalBlocker block(spnLunarYear_);
    spnLunarYear_->setValue(entry.year);
    fillLunarMonths();
}

// The months of the year in the spin box; the month wanted when the year has it, else the
// regular month of its number.
void GoToDateDialog::fillLunarMonths() {
    const QSignalBlocker block(cboLunarMonth_);
    cboLunarMonth_->clear();
    for (const GoToDate::LunarMonth& month : GoToDate::lunarMonths(spnLunarYear_->value()))
        cboLunarMonth_->addItem(month.name, monthKey(month.month, month.leap));
    int index = cboLunarMonth_->findData(monthKey(wantedLunar_.month, wantedLunar_.leap));
    if (index < 0)
        index = cboLunarMonth_->findData(monthKey(wantedLunar_.month, false));
    cboLunarMonth_->setCurrentIndex(index < 0 ? 0 : index);
    fillLunarDays();
}

// The days of the month chosen; the day wanted, or the month's last when it is shorter.
void GoToDateDialog::fillLunarDays() {
    const QSignalBlocker block(cboLunarDay_);
    cboLunarDay_->clear();
    const LunarEntry entry = lunarEntry();
    const QList<GoToDate::LunarMonth> months = GoToDate::lunarMonths(entry.year);
    int length = 0;
    for (const GoToDate::LunarMonth& month : months)
        if (month.month == entry.month && month.leap == entry.leap)
            length = month.length;
    cboLunarDay_->addItems(GoToDate::lunarDayNames(length));
    cboLunarDay_->setCurrentIndex(qMin(wantedLunar_.day, length) - 1);
    enableLunarLists();
}

void GoToDateDialog::lunarMonthChosen() {
    const LunarEntry entry = lunarEntry();
    wantedLunar_.month = entry.month;
    wantedLunar_.leap = entry.leap;
    fillLunarDays();
    entryChanged();
}

void GoToDateDialog::lunarDayChosen() {
    wantedLunar_.day = lunarEntry().day;
    entryChanged();
}

// The counterpart is shown at once; a refusal, which is told as it shows, once the entry
// has settled, so that a year passing through refused values on its way is not told.
void GoToDateDialog::showOutcome() {
    const GoToDate::Outcome now = outcome();
    lblCounterpart_->setText(now.counterpart);
    lblCounterpart_->setVisible(now.accepted());
    if (now.accepted())
        lblRefusal_->hide();
    settle_->start();
}

// The settled entry: a new day is told with its counterpart; a refusal shows and is told
// when it is not the one already told.
void GoToDateDialog::tellOutcome() {
    const GoToDate::Outcome now = outcome();
    const bool moved = std::exchange(entryMoved_, false);
    if (!now.accepted()) {
        lblCounterpart_->hide();
        if (moved || !lblRefusal_->isVisible() || now.refusal != refusalTold_)
            lblRefusal_->say(now.refusal);
        refusalTold_ = now.refusal;
        return;
    }
    refusalTold_.clear();
    if (!moved)
        return;
    const bool lunar = way() == Way::Lunar;
    const QString shown = lunar ? spnLunarYear_->text() + cboLunarMonth_->currentText() +
                                      cboLunarDay_->currentText()
                                : dtpSolar_->text();
    announce(*this, spokenEntry(shown, lunar, now.counterpart));
}

void GoToDateDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && lblRefusal_)
        lblRefusal_->setStyleSheet(errorStyleSheet(palette()));
}

void GoToDateDialog::accept() {
    const GoToDate::Outcome now = outcome();
    if (!now.accepted()) {
        auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), now.refusal,
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("goToRefused"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    chosen_ = now.day;
    QDialog::accept();
}
