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
// timed event "至 10:30" or "全天（续）"), its title and what the sync marked it with, then the
// SKIP note in brackets. The day lies within the occurrence.
QString occurrenceLine(const agenda::Occurrence& occurrence, int64_t day);

// One event's line on a day, and the event it belongs to.
struct AgendaLine {
    QString text; // as occurrenceLine gives it
    std::string uid;
};

// The lines of each day of a month (index 0 = the 1st), in listing order, from one
// expansion of the month.
std::vector<std::vector<AgendaLine>> agendaMonth(const AgendaBook& book, int year, int month);
