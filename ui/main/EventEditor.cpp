/*
 * Builds the event form as a dialog, loads an EventForm::Fields into its widgets and reads one
 * back. Construction runs buildWidgets and then setFields; after that, signals keep dependent
 * widgets in step: the lunar year refills the months, the month refills the days, a lunar repeat
 * switches the calendar, and syncEnabled greys what does not apply. wanted_ holds the lunar month
 * and day last chosen apart from what the boxes show, so a passing year or a short month does not
 * lose them. Several setters block signals, because a slot running halfway through would convert
 * or overwrite values still being set. Saving goes through accept, which lets EventForm judge the
 * fields before the dialog closes.
 */
#include "ui/main/EventEditor.h"

#include "ui/main/MonthPainter.h"
#include "ui/main/SpokenControls.h"
#include "ui/model/GoToDate.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

using Kind = agenda::Reminder::Kind;
using Unit = agenda::Reminder::Unit;

// The holder is created without a parent and takes over the widgets through its layout; the form
// or stacked widget it is added to then owns it. The trailing stretch keeps the widgets together
// at the left.
QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return holder;
}

} // namespace

// The widgets must exist before setFields writes to them. isNew affects the window title alone,
// and recurring the series note alone.
EventEditor::EventEditor(const EventForm::Fields& fields, bool isNew, bool recurring,
                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("EventEditor"));
    setWindowTitle(isNew ? QStringLiteral("新建日程") : QStringLiteral("编辑日程"));
    buildWidgets(recurring);
    setFields(fields);
}

void EventEditor::buildWidgets(bool recurring) {
    auto* form = new QFormLayout;
    title_ = new QLineEdit;
    title_->setObjectName(QStringLiteral("eventTitle"));
    form->addRow(QStringLiteral("标题(&T)："), title_);

    calendar_ = new ChoiceBox;
    calendar_->setObjectName(QStringLiteral("eventCalendar"));
    // The order matters: index 0 is Gregorian and 1 lunar, the same as the pages of dates_ below,
    // and the code tests for index 1 throughout.
    calendar_->addItems({QStringLiteral("公历"), QStringLiteral("农历")});
    gregorian_ = new QDateEdit;
    gregorian_->setObjectName(QStringLiteral("eventDate"));
    gregorian_->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    gregorian_->setCalendarPopup(true);
    gregorian_->setAccessibleName(QStringLiteral("公历日期"));
    lunarYear_ = new QSpinBox;
    lunarYear_->setObjectName(QStringLiteral("eventLunarYear"));
    lunarYear_->setRange(lunar_calendar::kFirstYear, lunar_calendar::kLastYear);
    lunarYear_->setSuffix(QStringLiteral("年"));
    lunarYear_->setAccessibleName(QStringLiteral("农历年"));
    lunarMonth_ = new ChoiceBox;
    lunarMonth_->setObjectName(QStringLiteral("eventLunarMonth"));
    lunarDay_ = new ChoiceBox;
    lunarDay_->setObjectName(QStringLiteral("eventLunarDay"));
    auto* monthLabel = new QLabel(QStringLiteral("月(&O)"));
    monthLabel->setBuddy(lunarMonth_);
    auto* dayLabel = new QLabel(QStringLiteral("日(&Y)"));
    dayLabel->setBuddy(lunarDay_);
    dates_ = new QStackedWidget;
    dates_->addWidget(row({gregorian_}));
    dates_->addWidget(row({lunarYear_, monthLabel, lunarMonth_, dayLabel, lunarDay_}));
    auto* dateRow = new QWidget;
    auto* dateLayout = new QHBoxLayout(dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(calendar_);
    dateLayout->addWidget(dates_, 1);
    form->addRow(QStringLiteral("日期(&D)："), dateRow);
    // The field of this row is a plain container, so the label's access key is pointed at the
    // first real input instead.
    static_cast<QLabel*>(form->labelForField(dateRow))->setBuddy(calendar_);

    allDay_ = new QCheckBox(QStringLiteral("全天(&A)"));
    allDay_->setObjectName(QStringLiteral("eventAllDay"));
    start_ = new QTimeEdit;
    start_->setObjectName(QStringLiteral("eventStart"));
    start_->setDisplayFormat(QStringLiteral("HH:mm"));
    start_->setAccessibleName(QStringLiteral("开始时间"));
    end_ = new QTimeEdit;
    end_->setObjectName(QStringLiteral("eventEnd"));
    end_->setDisplayFormat(QStringLiteral("HH:mm"));
    end_->setAccessibleName(QStringLiteral("结束时间"));
    form->addRow(QStringLiteral("时间(&I)："),
                 row({allDay_, start_, new QLabel(QStringLiteral("至")), end_}));
    // row() was built inline, so its holder is fetched back as the field of the last row. This has
    // to come directly after the addRow it belongs to.
    static_cast<QLabel*>(
        form->labelForField(form->itemAt(form->rowCount() - 1, QFormLayout::FieldRole)->widget()))
        ->setBuddy(start_);

    repeat_ = new ChoiceBox;
    repeat_->setObjectName(QStringLiteral("eventRepeat"));
    // The enum value travels as item data: setFields finds the entry by it and fields() reads it
    // back, so the order of the list is free. A value not in the list gives index -1, which leaves
    // the box without a choice and reads back as 0.
    for (EventForm::Repeat repeat : EventForm::repeats())
        repeat_->addItem(EventForm::repeatText(repeat), int(repeat));
    form->addRow(QStringLiteral("重复(&R)："), repeat_);
    skip_ = new ChoiceBox;
    skip_->setObjectName(QStringLiteral("eventSkip"));
    for (lunar_calendar::Skip skip : EventForm::skips())
        skip_->addItem(EventForm::skipText(skip), int(skip));
    form->addRow(QStringLiteral("当年无此日(&K)："), skip_);

    reminder_ = new ChoiceBox;
    reminder_->setObjectName(QStringLiteral("eventReminder"));
    reminder_->addItem(QStringLiteral("不提醒"), int(Kind::None));
    reminder_->addItem(QStringLiteral("开始时"), int(Kind::AtStart));
    reminder_->addItem(QStringLiteral("提前"), int(Kind::Before));
    amount_ = new QSpinBox;
    amount_->setObjectName(QStringLiteral("eventReminderAmount"));
    amount_->setRange(1, 999);
    amount_->setAccessibleName(QStringLiteral("提前多少"));
    unit_ = new ChoiceBox;
    unit_->setObjectName(QStringLiteral("eventReminderUnit"));
    unit_->setSpokenLabel(QStringLiteral("提前的单位"));
    unit_->addItem(QStringLiteral("分钟"), int(Unit::Minutes));
    unit_->addItem(QStringLiteral("小时"), int(Unit::Hours));
    unit_->addItem(QStringLiteral("天"), int(Unit::Days));
    form->addRow(QStringLiteral("提醒(&M)："), row({reminder_, amount_, unit_}));
    static_cast<QLabel*>(
        form->labelForField(form->itemAt(form->rowCount() - 1, QFormLayout::FieldRole)->widget()))
        ->setBuddy(reminder_);

    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("eventNotes"));
    // Tab moves on to the next control instead of being typed into the notes.
    notes_->setTabChangesFocus(true);
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 4 + 12);
    form->addRow(QStringLiteral("备注(&N)："), notes_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // Decided once, when the dialog is built; choosing a repeat later does not add the note.
    if (recurring) {
        auto* series = new QLabel(QStringLiteral("这是重复日程：所做的修改适用于它的每一次。"));
        series->setObjectName(QStringLiteral("eventSeriesNote"));
        series->setWordWrap(true);
        layout->addWidget(series);
    }
    problem_ = new MessageLabel;
    problem_->setObjectName(QStringLiteral("eventProblem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(errorStyleSheet(palette()));
    problem_->hide();
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("保存(&S)"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消(&C)"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &EventEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &EventEditor::reject);

    // Connected after the boxes have their items: the first addItem on an empty box selects it,
    // which would otherwise run these slots on a half-built dialog.
    connect(calendar_, &QComboBox::currentIndexChanged, this, &EventEditor::calendarChosen);
    connect(lunarYear_, &QSpinBox::valueChanged, this, &EventEditor::fillLunarMonths);
    connect(lunarMonth_, &QComboBox::currentIndexChanged, this, &EventEditor::fillLunarDays);
    // activated comes from the user's choice and not from setCurrentIndex, so refilling the days
    // leaves the remembered day alone.
    connect(lunarDay_, &QComboBox::activated, this,
            [this] { wanted_.lunarDay = lunarDay_->currentIndex() + 1; });
    connect(allDay_, &QCheckBox::toggled, this, &EventEditor::syncEnabled);
    connect(reminder_, &QComboBox::currentIndexChanged, this, &EventEditor::syncEnabled);
    // Moving the calendar to lunar runs calendarChosen, which converts the Gregorian date shown;
    // if it is lunar already, no signal comes and the date stays. Choosing a non-lunar repeat does
    // not switch the calendar back.
    connect(repeat_, &QComboBox::currentIndexChanged, this, [this] {
        // A lunar repeat follows the lunar date: the dialog shows it.
        if (EventForm::isLunar(EventForm::Repeat(repeat_->currentData().toInt())))
            calendar_->setCurrentIndex(1);
        syncEnabled();
    });
}

// wanted_ is set first because fillLunarMonths and fillLunarDays choose from it. The repeat signal
// is not blocked, so a lunar repeat given with a Gregorian date turns the dialog to the lunar
// calendar here too.
void EventEditor::setFields(const EventForm::Fields& f) {
    wanted_ = f;
    title_->setText(f.title);
    gregorian_->setDate(f.gregorian.isValid() ? f.gregorian : EventForm::dateOf(f));
    {
        // Blocked and followed by an explicit fill, since setValue with the year already shown
        // emits nothing and the months would stay unfilled.
        const QSignalBlocker blockYear(lunarYear_);
        lunarYear_->setValue(f.lunarYear);
    }
    fillLunarMonths();
    {
        // With the signal live, calendarChosen would convert from the other calendar and overwrite
        // the values just loaded; the page is therefore switched by hand below.
        const QSignalBlocker blockCalendar(calendar_);
        calendar_->setCurrentIndex(f.lunarDate ? 1 : 0);
    }
    dates_->setCurrentIndex(f.lunarDate ? 1 : 0);
    allDay_->setChecked(f.allDay);
    start_->setTime(f.start);
    end_->setTime(f.end);
    repeat_->setCurrentIndex(repeat_->findData(int(f.repeat)));
    skip_->setCurrentIndex(skip_->findData(int(f.skip)));
    reminder_->setCurrentIndex(reminder_->findData(int(f.reminder.kind)));
    // fields() gives an amount of 0 for a reminder that is not Before, while the box starts at 1.
    amount_->setValue(std::max(1, f.reminder.amount));
    unit_->setCurrentIndex(unit_->findData(int(f.reminder.unit)));
    notes_->setPlainText(f.notes);
    syncEnabled();
}

// Reads disabled widgets as well: the times of an all-day event and the skip choice of a non-lunar
// repeat are still returned.
EventForm::Fields EventEditor::fields() const {
    EventForm::Fields f;
    f.title = title_->text();
    f.lunarDate = calendar_->currentIndex() == 1;
    f.gregorian = gregorian_->date();
    f.lunarYear = lunarYear_->value();
    // The box's index is a position, not a month number. In a year listing a leap 4th month after
    // the 4th, index 5 is the 5th month, not the 6th, so month and leap flag are looked up in the
    // same list that filled the box.
    const QList<GoToDate::LunarMonth> months = GoToDate::lunarMonths(f.lunarYear);
    if (const int at = lunarMonth_->currentIndex(); at >= 0 && at < months.size()) {
        f.lunarMonth = months[at].month;
        f.lunarLeap = months[at].leap;
    }
    f.lunarDay = lunarDay_->currentIndex() + 1;
    f.allDay = allDay_->isChecked();
    f.start = start_->time();
    f.end = end_->time();
    f.repeat = EventForm::Repeat(repeat_->currentData().toInt());
    f.skip = lunar_calendar::Skip(skip_->currentData().toInt());
    f.reminder.kind = Kind(reminder_->currentData().toInt());
    f.reminder.amount = f.reminder.kind == Kind::Before ? amount_->value() : 0;
    f.reminder.unit = Unit(unit_->currentData().toInt());
    f.notes = notes_->toPlainText();
    return f;
}

// The other calendar's fields take the same day, so switching shows one date two ways.
void EventEditor::calendarChosen() {
    const bool lunar = calendar_->currentIndex() == 1;
    EventForm::Fields f = fields();
    // The box already shows the new calendar; the flag is turned back so that the day is worked
    // out from the calendar being left.
    f.lunarDate = !lunar;
    const QDate day = EventForm::dateOf(f);
    if (day.isValid()) {
        if (lunar && EventForm::setLunarFrom(f, day)) {
            wanted_ = f;
            // wanted_ already holds the converted month and day, so one explicit fill after the
            // year is set selects them.
            const QSignalBlocker blockYear(lunarYear_);
            lunarYear_->setValue(f.lunarYear);
            fillLunarMonths();
        } else if (!lunar) {
            gregorian_->setDate(day);
        }
    }
    // The page changes even when no day could be converted; the fields on it then keep their
    // earlier values.
    dates_->setCurrentIndex(lunar ? 1 : 0);
}

// The year's months with their 闰; the month last chosen where the year has it.
void EventEditor::fillLunarMonths() {
    const QList<GoToDate::LunarMonth> months = GoToDate::lunarMonths(lunarYear_->value());
    // Clearing and refilling would otherwise fire fillLunarDays for passing selections and
    // overwrite wanted_. The block lasts to the end of the method, so the call below also sees it.
    const QSignalBlocker blockMonth(lunarMonth_);
    lunarMonth_->clear();
    int chosen = 0;
    // A wanted leap month falls back to the plain month of the same number; a leap entry further
    // down the list then replaces it. With leap 4 wanted, a year without it shows month 4, and
    // wanted_ still asks for the leap one in the next year. With no match the first month is
    // shown.
    for (int i = 0; i < months.size(); ++i) {
        lunarMonth_->addItem(months[i].name);
        if (months[i].month == wanted_.lunarMonth && months[i].leap == wanted_.lunarLeap)
            chosen = i;
        else if (months[i].month == wanted_.lunarMonth && !months[i].leap && wanted_.lunarLeap)
            chosen = i;
    }
    lunarMonth_->setCurrentIndex(chosen);
    fillLunarDays();
}

// The month's days, 29 or 30; the day last chosen, or the month's last where it is shorter.
void EventEditor::fillLunarDays() {
    const QList<GoToDate::LunarMonth> months = GoToDate::lunarMonths(lunarYear_->value());
    const int at = lunarMonth_->currentIndex();
    const int length = at >= 0 && at < months.size() ? months[at].length : 30;
    if (lunarMonth_->signalsBlocked() == false && at >= 0 && at < months.size()) {
        wanted_.lunarMonth = months[at].month;
        wanted_.lunarLeap = months[at].leap;
    }
    const QSignalBlocker blockDay(lunarDay_);
    lunarDay_->clear();
    lunarDay_->addItems(GoToDate::lunarDayNames(length));
    // Day 30 in a month of 29 selects index 28, the 29th; wanted_ keeps 30, so a later month of 30
    // days shows the 30th again.
    lunarDay_->setCurrentIndex(std::min(wanted_.lunarDay, length) - 1);
}

// Greys controls without clearing them, so times, skip choice and reminder amount return when the
// choice is undone. It can be called at any time, as it depends on nothing but the present state
// of the boxes.
void EventEditor::syncEnabled() {
    start_->setEnabled(!allDay_->isChecked());
    end_->setEnabled(!allDay_->isChecked());
    skip_->setEnabled(EventForm::isLunar(EventForm::Repeat(repeat_->currentData().toInt())));
    const bool before = Kind(reminder_->currentData().toInt()) == Kind::Before;
    amount_->setEnabled(before);
    unit_->setEnabled(before);
}

// The test of problem_ covers a palette change that arrives before buildWidgets has made the
// label.
void EventEditor::changeEvent(QEvent* event) {
    // A theme changed while the editor is open gives its message the theme's colour.
    if (event->type() == QEvent::PaletteChange && problem_)
        problem_->setStyleSheet(errorStyleSheet(palette()));
    QDialog::changeEvent(event);
}

void EventEditor::accept() {
    // Said inside the dialog: no second window to answer before going on typing.
    const QString problem = EventForm::problemOf(fields());
    // An empty problem is passed on too, so the text of an earlier failed attempt is replaced.
    problem_->say(problem);
    if (!problem.isEmpty())
        return;
    // Nothing is stored here; the accepted values remain to be read through fields().
    QDialog::accept();
}
