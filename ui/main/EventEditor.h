// The event editor: title, date (Gregorian or lunar), all day or times, repeat with the
// choice for a lunar date a year lacks, reminder and notes. It shows EventForm's fields
// and takes them back; what they mean and what is wrong with them is EventForm's. It
// blocks no window: the calendar can be looked at while an event is written.
#pragma once

#include "ui/model/EventForm.h"

#include <QDialog>

class ChoiceBox;
class MessageLabel;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

class EventEditor : public QDialog {
    Q_OBJECT
public:
    // `recurring`: the event edited repeats, and the dialog says its changes apply to all
    // of its occurrences.
    EventEditor(const EventForm::Fields& fields, bool isNew, bool recurring,
                QWidget* parent = nullptr);

    EventForm::Fields fields() const;
    void setFields(const EventForm::Fields& fields);

    // Takes the fields when they can be saved; otherwise says why below them and stays open.
    void accept() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildWidgets(bool recurring);
    void calendarChosen();
    void fillLunarMonths();
    void fillLunarDays();
    void syncEnabled();

    QLineEdit* title_ = nullptr;
    ChoiceBox* calendar_ = nullptr;
    QStackedWidget* dates_ = nullptr;
    QDateEdit* gregorian_ = nullptr;
    QSpinBox* lunarYear_ = nullptr;
    ChoiceBox* lunarMonth_ = nullptr;
    ChoiceBox* lunarDay_ = nullptr;
    QCheckBox* allDay_ = nullptr;
    QTimeEdit* start_ = nullptr;
    QTimeEdit* end_ = nullptr;
    ChoiceBox* repeat_ = nullptr;
    ChoiceBox* skip_ = nullptr;
    ChoiceBox* reminder_ = nullptr;
    QSpinBox* amount_ = nullptr;
    ChoiceBox* unit_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    MessageLabel* problem_ = nullptr;
    // The lunar month and day last chosen, taken again where a year has them.
    EventForm::Fields wanted_;
};
