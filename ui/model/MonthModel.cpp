/*
 * Keeps one shown month and answers questions about its days and grid cells. select() stores the
 * month's first column and length, and the cell mappings in both directions rest on those two
 * numbers. Event lines are expanded on the first question about a month and then served from a
 * mutable cache, so const calls can write to the object.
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
    return int(unsigned(year_month_day_last{std::chrono::year{year},
                                            month_day_last{std::chrono::month{unsigned(month)}}}
                            .day()));
}

} // namespace

MonthModel::MonthModel(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {
    if (!clock_)
        clock_ = std::make_shared<SystemClock>();
}

void MonthModel::select(int year, int month, int day) {
    // Selecting another day of the same month keeps the stored layout; the initial members already
    // fit January 2000, which began on a Saturday, column 6.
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

int MonthModel::cellForDate(QDate date) const {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year != year_ || month != month_)
        return -1;
    // In February 2024 the 1st is a Thursday, column 4, so the 10th lands in cell 4 + 10 - 1 = 13.
    return firstColumn_ + day - 1;
}

QDate MonthModel::dateForCell(int cell) const {
    const int day = cell - firstColumn_ + 1;
    if (cell < 0 || cell >= kCells || day < 1 || day > dayCount_)
        return {};
    return QDate(year_, month_, day);
}

QString MonthModel::monthWords() const {
    return QStringLiteral("%1年%2月").arg(year_).arg(month_);
}

const std::vector<AgendaLine>& MonthModel::agendaLines(int day) const {
    static const std::vector<AgendaLine> none;
    if (!agenda_)
        return none;
    auto& cached = agendaMonth_;
    // A changed revision rebuilds the lines even when book and month are the same; a reference
    // returned earlier holds only until such a rebuild.
    if (cached.book != agenda_ || cached.revision != agenda_->revision() || cached.year != year_ ||
        cached.month != month_)
        cached = {agenda_, agenda_->revision(), year_, month_,
                  agendaMonth(*agenda_, year_, month_)};
    return day >= 1 && size_t(day) <= cached.days.size() ? cached.days[size_t(day - 1)] : none;
}

DayFacts MonthModel::dayFacts(int day, QDate today) const {
    DayFacts facts = dayFactsOf(QDate(year_, month_, day), today, &schedule_);
    for (const AgendaLine& line : agendaLines(day))
        facts.agenda << line.text;
    return facts;
}
