// The month the window shows, as a model without widgets: the shown month and the
// selected day, today from the one clock, and the official holiday schedule. It answers
// per day one DayFacts value and maps dates to the 6 x 7 cells and back, for painting,
// hit tests, tooltips and tests alike.
#pragma once

#include "holidays/Schedule.h"
#include "ui/model/Clock.h"
#include "ui/model/AgendaText.h"
#include "ui/model/DayFacts.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class AgendaBook;

class MonthModel {
public:
    static constexpr int kColumns = 7; // Sunday first
    static constexpr int kRows = 6;
    static constexpr int kCells = kColumns * kRows;

    // Without a clock, the system's local date.
    explicit MonthModel(std::shared_ptr<const Clock> clock = {});

    // Shows the month of the date and selects the date; the caller keeps it valid.
    void select(int year, int month, int day);
    int year() const { return year_; }
    int month() const { return month_; }
    int selectedDay() const { return day_; }
    QDate selectedDate() const { return QDate(year_, month_, day_); }

    // Today as the clock says now.
    QDate today() const { return clock_->today(); }
    const Clock& clock() const { return *clock_; }
    // When the clock's day differs from the one this last took (or none was taken), the
    // day taken before and the new one, which is now taken.
    struct DayTurn {
        QDate before; // invalid at the first turn
        QDate now;
    };
    std::optional<DayTurn> turnToday();

    void setSchedule(holidays::Schedule schedule) { schedule_ = std::move(schedule); }
    // The user's events, whose lines the days add; none: no events. The book outlives
    // the model's use of it.
    void setAgenda(const AgendaBook* book) { agenda_ = book; }
    const AgendaBook* agenda() const { return agenda_; }
    // Whether a day of the shown month has any of the user's events.
    bool hasEvents(int day) const;
    // The lines of the user's events on a day of the shown month, in listing order,
    // formatted as asked for.
    std::vector<AgendaLine> agendaLines(int day) const;
    const holidays::Schedule& schedule() const { return schedule_; }

    int dayCount() const;    // days of the shown month
    int firstColumn() const; // 0..6, column of the 1st
    // Cell 0..kCells - 1 (row-major) of a date of the shown month; -1 for any other date.
    int cellForDate(QDate date) const;
    // The date in a cell; invalid for a blank cell or an index outside the grid.
    QDate dateForCell(int cell) const;

    // What a day of the shown month says, with `today` as read once for the whole month;
    // its events' lines too, or only whether it has any (what the grid draws).
    enum class EventLines { Listed, MarkOnly };
    DayFacts dayFacts(int day, QDate today, EventLines events = EventLines::Listed) const;
    DayFacts dayFacts(int day) const { return dayFacts(day, this->today()); }
    // The shown month in words, e.g. "2024年2月": what the grid as a whole is called.
    QString monthWords() const;
    // Title of the selected day.
    QString title() const { return composeTitle(year_, month_, day_); }

private:
    std::shared_ptr<const Clock> clock_;
    holidays::Schedule schedule_;
    int year_ = 2000;
    int month_ = 1;
    int day_ = 1;
    int firstColumn_ = 6;
    int dayCount_ = 31;
    QDate takenToday_;
    const AgendaBook* agenda_ = nullptr;
    // The shown month's occurrences, and those of the months shown just before (a month
    // left and come back to), each expanded once and kept until the book changes.
    struct ExpandedMonth {
        int year = 0;
        int month = 0;
        AgendaMonth occurrences;
    };
    static constexpr size_t kKeptMonths = 3;
    const AgendaMonth* shownAgenda() const;
    mutable const AgendaBook* expandedBook_ = nullptr;
    mutable uint64_t expandedRevision_ = 0;
    mutable std::vector<ExpandedMonth> expanded_; // the latest asked for first
};
