#include "ui/main/DateMoves.h"

#include "engine/calendar_days.h"

#include <Qt>

#include <algorithm>

namespace {

int16_t narrow(int value) {
    return static_cast<int16_t>(value);
}

// Days of the state's month, by the engine's one Gregorian rule.
int16_t monthLength(const DateState& s) {
    return narrow(calendar_days::daysInMonth(s.iYear, s.iMonth));
}

// The table limits only stop a year that has just stepped onto 1900 (going back) or
// 2101 (going forward); a year already outside them moves on freely, up to the ends of
// what the engine's day arithmetic holds, where it is held the same way.
int16_t holdBackward(int year) {
    if (year == kFirstTableYear - 1)
        return narrow(kFirstTableYear);
    return narrow(std::max(year, kEarliestYear));
}
int16_t holdForward(int year) {
    if (year == kLastTableYear + 1)
        return narrow(kLastTableYear);
    return narrow(std::min(year, kLatestYear));
}

void stepMonth(DateState& s, int delta) {
    int month = s.iMonth + delta;
    int year = s.iYear;
    if (month == 0) {
        month = 12;
        --year;
    } else if (month == 13) {
        month = 1;
        ++year;
    }
    s.iMonth = narrow(month);
    s.iYear = delta < 0 ? holdBackward(year) : holdForward(year);
}

} // namespace

DateState dateStateOf(QDate day) {
    // A clock far outside the engine's years shows the nearest year it holds, with the
    // same month and the day fitted to it (29 February of 40000 becomes 28 February 9999).
    DateState s;
    s.iYear = narrow(std::clamp(day.year(), kEarliestYear, kLatestYear));
    s.iMonth = narrow(std::clamp(day.month(), 1, 12));
    s.iDay = narrow(std::clamp<int>(day.day(), 1, monthLength(s)));
    return s;
}

DateState clockStateOf(QDate today) {
    // A clock set wrong still opens on a month with its lunar dates.
    DateState s = dateStateOf(today);
    s.iYear = narrow(std::clamp<int>(s.iYear, kFirstTableYear, kLastTableYear));
    s.iDay = narrow(std::min(s.iDay, monthLength(s)));
    return s;
}

std::optional<Move> toolbarMove(int index) {
    if (index < int(Move::PreviousYear) || index > int(Move::Today))
        return std::nullopt;
    return Move(index);
}

void applyMove(DateState& s, Move move, QDate today) {
    switch (move) {
    case Move::PreviousYear:
        s.iDay = 1;
        s.iYear = holdBackward(s.iYear - 1);
        break;
    case Move::PreviousMonth:
        s.iDay = 1;
        stepMonth(s, -1);
        break;
    case Move::NextMonth:
        s.iDay = 1;
        stepMonth(s, +1);
        break;
    case Move::NextYear:
        s.iDay = 1;
        s.iYear = holdForward(s.iYear + 1);
        break;
    case Move::Today:
        s = clockStateOf(today);
        break;
    }
}

GridKey gridKeyFromQt(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Right:
        return GridKey::Right;
    case Qt::Key_Down:
        return GridKey::Down;
    case Qt::Key_Left:
        return GridKey::Left;
    case Qt::Key_Up:
        return GridKey::Up;
    case Qt::Key_PageUp:
        return GridKey::PageUp;
    case Qt::Key_PageDown:
        return GridKey::PageDown;
    default:
        return GridKey::Other;
    }
}

namespace {

// Past the month's last day: the 1st of the next month.
void forwardRule(DateState& s) {
    if (s.iDay <= monthLength(s))
        return;
    s.iDay = 1;
    int month = s.iMonth + 1;
    int year = s.iYear;
    if (month > 12) {
        month = 1;
        ++year;
    }
    s.iMonth = narrow(month);
    s.iYear = holdForward(year);
}

// Before the 1st: the last day of the previous month.
void backwardRule(DateState& s) {
    if (s.iDay >= 1)
        return;
    int month = s.iMonth - 1;
    int year = s.iYear;
    if (month < 1) {
        month = 12;
        --year;
    }
    s.iMonth = narrow(month);
    s.iYear = holdBackward(year);
    s.iDay = monthLength(s);
}

} // namespace

void applyKey(DateState& s, GridKey key) {
    switch (key) {
    case GridKey::Right:
        s.iDay = narrow(s.iDay + 1);
        forwardRule(s);
        break;
    case GridKey::Down:
        s.iDay = narrow(s.iDay + 7);
        forwardRule(s);
        break;
    case GridKey::Left:
        s.iDay = narrow(s.iDay - 1);
        backwardRule(s);
        break;
    case GridKey::Up:
        s.iDay = narrow(s.iDay - 7);
        backwardRule(s);
        break;
    case GridKey::PageUp:
        applyMove(s, Move::PreviousMonth, {});
        break;
    case GridKey::PageDown:
        applyMove(s, Move::NextMonth, {});
        break;
    case GridKey::Other:
        break;
    }
}

int WheelSteps::take(int angleDelta) {
    // Turning back the other way starts afresh, so a reversal is not eaten by what was left.
    if ((angleDelta > 0 && pending_ < 0) || (angleDelta < 0 && pending_ > 0))
        pending_ = 0;
    constexpr int kNotch = 120;
    pending_ += angleDelta;
    const int notches = pending_ / kNotch; // truncates toward zero, either way
    pending_ -= notches * kNotch;
    return -notches;
}
