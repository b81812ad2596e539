#include "ui/main/GoToDateDialog.h"

#include "ui/main/DateMoves.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

#include <initializer_list>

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

GoToDateDialog::GoToDateDialog(QDate start, const GoToDate::Range& range, Way way, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      range_(range) {
    setObjectName(QStringLiteral("frmGoTo"));
    setWindowTitle(QStringLiteral("转到日期"));
    buildWidgets();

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
    dtpSolar_->setCalendarPopup(true);
    dtpSolar_->setLocale(chineseLocale());
    // Sunday first, as in the month grid.
    dtpSolar_->calendarWidget()->setFirstDayOfWeek(Qt::Sunday);

    spnLunarYear_ = new QSpinBox(this);
    spnLunarYear_->setObjectName(QStringLiteral("spnLunarYear"));
    spnLunarYear_->setRange(kEarliestYear, kLatestYear);
    spnLunarYear_->setSuffix(QStringLiteral("年"));
    cboLunarMonth_ = new QComboBox(this);
    cboLunarMonth_->setObjectName(QStringLiteral("cboLunarMonth"));
    cboLunarDay_ = new QComboBox(this);
    cboLunarDay_->setObjectName(QStringLiteral("cboLunarDay"));
    // The radio buttons label the rows; a screen reader names each field by itself.
    dtpSolar_->setAccessibleName(QStringLiteral("公历日期"));
    spnLunarYear_->setAccessibleName(QStringLiteral("农历年"));
    cboLunarMonth_->setAccessibleName(QStringLiteral("农历月"));
    cboLunarDay_->setAccessibleName(QStringLiteral("农历日"));

    lblCounterpart_ = new QLabel(this);
    lblCounterpart_->setObjectName(QStringLiteral("lblCounterpart"));
    // Wide enough for the longest text it shows, so the dialog keeps its size as it changes.
    lblCounterpart_->setMinimumWidth(
        fontMetrics().horizontalAdvance(GoToDate::outsideRangeText(range_)));

    buttons_ = new QDialogButtonBox(this);
    buttons_->setObjectName(QStringLiteral("buttons"));
    QPushButton* ok = buttons_->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons_->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(optSolar_, 0, 0);
    grid->addWidget(dtpSolar_, 0, 1, 1, 3);
    grid->addWidget(optLunar_, 1, 0);
    grid->addWidget(spnLunarYear_, 1, 1);
    grid->addWidget(cboLunarMonth_, 1, 2);
    grid->addWidget(cboLunarDay_, 1, 3);
    grid->addWidget(lblCounterpart_, 2, 0, 1, 4);
    grid->addWidget(buttons_, 3, 0, 1, 4);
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

// The entry of the way in was changed: the other one shows the same day, where it can.
void GoToDateDialog::entryChanged() {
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

void GoToDateDialog::showOutcome() {
    const GoToDate::Outcome now = outcome();
    lblCounterpart_->setText(now.accepted() ? now.counterpart : now.refusal);
    QPalette palette = this->palette();
    if (!now.accepted())
        palette.setColor(QPalette::WindowText, QColor(192, 0, 0));
    lblCounterpart_->setPalette(palette);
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
