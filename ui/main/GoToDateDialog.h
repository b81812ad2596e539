// The date dialog (转到日期): a Gregorian date, or a lunar year, month and day. The entry
// being typed is the way in (its radio button, or the field last given the focus); the
// other entry and a line below follow it with the same day, the line with the weekday. It
// only takes the entry: what the months of a lunar year are, what an entry means and
// whether the window can go there is answered by GoToDate, and the window goes there once
// the dialog is accepted.
#pragma once

#include "ui/model/GoToDate.h"

#include <QDate>
#include <QDialog>

class ChoiceBox;
class MessageLabel;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimer;

class GoToDateDialog : public QDialog {
    Q_OBJECT
public:
    enum class Way { Gregorian, Lunar };

    // Opens on `start` in both calendars, `way` the way in.
    GoToDateDialog(QDate start, const GoToDate::Range& range, Way way, QWidget* parent = nullptr);

    Way way() const;
    // The day the dialog was accepted with; invalid before.
    QDate chosenDay() const { return chosen_; }
    // What the current entry comes to.
    GoToDate::Outcome outcome() const;

    // Takes the entry when the window can go there; otherwise says why in a message box
    // and stays open.
    void accept() override;

    // How long the entry must rest before what it comes to is told to screen readers: a
    // year typed digit by digit, or a key held down, is told once.
    static constexpr int kSettleMs = 300;

private:
    void buildWidgets();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void entryChanged();
    GoToDate::LunarEntry lunarEntry() const;
    void setLunarEntry(const GoToDate::LunarEntry& entry);
    void fillLunarMonths();
    void enableLunarLists();
    void fillLunarDays();
    void lunarMonthChosen();
    void lunarDayChosen();
    void showOutcome();
    void tellOutcome();
    void openCalendar();
    void changeEvent(QEvent* event) override;

    GoToDate::Range range_;
    QDate chosen_;
    // The lunar month and day last chosen: kept while the user passes through years or
    // months that lack them, and taken again where they exist.
    GoToDate::LunarEntry wantedLunar_;

    QRadioButton* optSolar_ = nullptr;
    QRadioButton* optLunar_ = nullptr;
    QDateEdit* dtpSolar_ = nullptr;
    QSpinBox* spnLunarYear_ = nullptr;
    ChoiceBox* cboLunarMonth_ = nullptr;
    ChoiceBox* cboLunarDay_ = nullptr;
    QLabel* lblCounterpart_ = nullptr;
    MessageLabel* lblRefusal_ = nullptr;
    // Restarted by every change; when it runs out, the settled entry is told.
    QTimer* settle_ = nullptr;
    bool entryMoved_ = false;
    QString refusalTold_;
    QDialogButtonBox* buttons_ = nullptr;
};

// The days the window can go to: every day of the years the month moves stop at.
GoToDate::Range goToRange();

// What a screen reader is told of a settled entry: the entry as the dialog shows it, then
// its counterpart ("公历 2031年10月1日，农历 辛亥(猪)年 八月十五 星期三").
QString spokenEntry(const QString& shownEntry, bool lunar, const QString& counterpart);
