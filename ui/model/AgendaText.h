// What the windows say of the user's events: the lines of one day (time and title, the
// note where a lunar rule's SKIP moved the day, the sync's markers), the same for the grid
// cells of a month, and the dates the windows and the agenda exchange.
#pragma once

#include "agenda/Expansion.h"
#include "engine/lunar_calendar.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class AgendaBook;

// Day numbers (days since 1899-12-30) of the agenda and the windows' dates.
int64_t dayNumberOf(QDate date);
QDate dateOfDayNumber(int64_t day);

// Why an occurrence is on another day than its rule asked for, e.g. "今年无闰四月，按四月初一"
// or "今年腊月无三十，按腊月廿九"; `day` is the day it fell on. Empty when nothing moved it.
QString skipNote(const lunar_calendar::LunarDate& wanted, int64_t day);

// Marked by the sync as the copy of an event changed on both sides.
bool isConflictCopy(const agenda::Details& details);

// One occurrence as listed on `day`: its time ("全天", "09:00–10:30"; on the later days of a
// timed event "至 10:30" or "全天（续）"), its title, for a yearly all-day event which one this
// is ("（第 60 个）", "（农历，第 60 个）"), what the sync marked it with, then the SKIP note in
// brackets. The day lies within the occurrence.
QString occurrenceLine(const agenda::Occurrence& occurrence, int64_t day);

// One event's line on a day, and the event it belongs to.
struct AgendaLine {
    QString text; // as occurrenceLine gives it
    std::string uid;
};

// The occurrences of a month from one expansion, each under the days it covers, in
// listing order. A day's lines are formatted only when asked for: the grid needs no more
// than whether a day has events. The occurrences point into the book's events, so the
// month holds only until the book's next change.
class AgendaMonth {
public:
    // The most lines a day lists; the rest are counted in one more line.
    static constexpr std::ptrdiff_t kMostLinesOfADay = 200;

    AgendaMonth() = default;
    AgendaMonth(const AgendaBook& book, int year, int month);

    // Days out of the month have none.
    bool hasEvents(int day) const;
    std::vector<AgendaLine> lines(int day) const;

private:
    // The occurrences listed on a day, as indices into occurrences_ (none out of the month).
    std::pair<const uint32_t*, const uint32_t*> listed(int day) const;

    int64_t first_ = 0;
    std::vector<agenda::Occurrence> occurrences_;
    // For each day d (0 = the 1st), listings_[dayStarts_[d] .. dayStarts_[d + 1]).
    std::vector<uint32_t> dayStarts_;
    std::vector<uint32_t> listings_;
};
