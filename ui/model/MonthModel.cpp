/*
 * Keeps one selected date with the layout of its month, and answers questions about days and grid
 * cells from them. select recomputes the first column and day count when the month changes, and
 * the cell functions depend on those two values. Event questions go through shownAgenda, which
 * expands a month on first use and keeps a few recent ones.
 */
#include "MonthModel.h"

#include "AgendaBook.h"
#include "AgendaText.h"

#include <algorithm>
#include <chrono>

namespace {

// Days of a Gregorian month, by the standard library's calendar.
int daysInMonth(int year, int month) {
    using namespace std::chrono;
    // Asks for the last day of the month, so leap years need no case here: February 2024 gives 29.
    return int(unsigned(year_month_day_last{std::chrono::year{year},
                                            month_day_last{std::chrono::month{unsigned(month)}}}
                            .day()));
}

} // namespace

MonthModel::MonthModel(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {
    // today() and clock() dereference the pointer unchecked, so it must never stay null.
    if (!clock_)
        clock_ = std::make_shared<SystemClock>();
}

void MonthModel::select(int year, int month, int day) {
    // Must compare before the new values are stored. The members' defaults already describe
    // January 2000, 31 days from a Saturday, so selecting that month first needs no computation.
    if (year != year_ || month != month_) {
        // A date the engine cannot hold starts its month on Sunday.
        firstColumn_ = std::max(0, weekdayOf(year, month, 1) - 1);
        dayCount_ = daysInMonth(year, month);
    }
    year_ = year;
    month_ = month;
    day_ = day;
}

std::optional<MonthModel::DayTurn> MonthModel::turnToday() {
    // Read once, so the day compared and the day stored agree even at midnight.
    const QDate now = today();
    if (now == takenToday_)
        return std::nullopt;
    const DayTurn turn{takenToday_, now};
    takenToday_ = now;
    return turn;
}

int MonthModel::dayCount() const {
    return dayCount_;
}

int MonthModel::firstColumn() const {
    return firstColumn_;
}

// February 2024 starts on a Thursday, column 4, so the 29th is in cell 32. An invalid date yields
// year and month 0 and so gives -1.
int MonthModel::cellForDate(QDate date) const {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year != year_ || month != month_)
        return -1;
    return firstColumn_ + day - 1;
}

// The inverse of cellForDate: in February 2024 cell 32 is the 29th, while cells 3 and 33 are
// blank.
QDate MonthModel::dateForCell(int cell) const {
    const int day = cell - firstColumn_ + 1;
    if (cell < 0 || cell >= kCells || day < 1 || day > dayCount_)
        return {};
    return QDate(year_, month_, day);
}

QString MonthModel::monthWords() const {
    return QStringLiteral("%1年%2月").arg(year_).arg(month_);
}

// The pointer refers into expanded_, so it must not be held across a change of month, book or
// revision.
const AgendaMonth* MonthModel::shownAgenda() const {
    if (!agenda_)
        return nullptr;
    // Another book or a new revision makes all kept months stale, not just the shown one.
    if (expandedBook_ != agenda_ || expandedRevision_ != agenda_->revision()) {
        expanded_.clear();
        expandedBook_ = agenda_;
        expandedRevision_ = agenda_->revision();
    }
    auto at = std::find_if(expanded_.begin(), expanded_.end(), [&](const ExpandedMonth& m) {
        return m.year == year_ && m.month == month_;
    });
    if (at == expanded_.end()) {
        // The last entry is the one shown longest ago.
        if (expanded_.size() == kKeptMonths)
            expanded_.pop_back();
        expanded_.insert(expanded_.begin(), {year_, month_, AgendaMonth(*agenda_, year_, month_)});
    } else {
        // Moves the found month to the front and keeps the order of the rest: A, B, C with C asked
        // for becomes C, A, B.
        std::rotate(expanded_.begin(), at, at + 1);
    }
    return &expanded_.front().occurrences;
}

bool MonthModel::hasEvents(int day) const {
    const AgendaMonth* shown = shownAgenda();
    return shown && shown->hasEvents(day);
}

std::vector<AgendaLine> MonthModel::agendaLines(int day) const {
    const AgendaMonth* shown = shownAgenda();
    return shown ? shown->lines(day) : std::vector<AgendaLine>{};
}

DayFacts MonthModel::dayFacts(int day, QDate today, EventLines events) const {
    DayFacts facts = dayFactsOf(QDate(year_, month_, day), today, &schedule_);
    // The grid needs only a mark, so no event lines are built for it.
    if (events == EventLines::MarkOnly) {
        facts.events = hasEvents(day);
        return facts;
    }
    for (const AgendaLine& line : agendaLines(day))
        facts.agenda << line.text;
    facts.events = !facts.agenda.isEmpty();
    return facts;
}
