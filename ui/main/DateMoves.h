// Date state of the main window and every way the user moves it: the five toolbar moves
// and the grid keys, with month lengths from the engine's calendar. Plain functions, no
// window needed.
#pragma once

#include <QDate>
#include <cstdint>
#include <optional>

// The years the engine's day arithmetic holds (clsDate::sInitDate); the date state never
// leaves them, so the 16-bit year cannot wrap.
inline constexpr int kEarliestYear = 100;
inline constexpr int kLatestYear = 9999;

// The years the month moves stop at, where the engine's lunar tables end.
inline constexpr int kFirstTableYear = 1901;
inline constexpr int kLastTableYear = 2100;

// The displayed year and month and the selected day. The moves keep the year from
// stepping onto 1900 or 2101; a year set outside them (showDate) is taken as it is,
// within kEarliestYear..kLatestYear. The clock's date starts inside them (clockStateOf).
struct DateState {
    int16_t iYear = 0;
    int16_t iMonth = 0;
    int16_t iDay = 0;

    friend bool operator==(const DateState&, const DateState&) = default;
};

// Toolbar and menu moves, numbered as the five toolbar pictures Image2(0..4).
enum class Move { PreviousYear = 0, PreviousMonth = 1, NextMonth = 2, NextYear = 3, Today = 4 };

// The move of toolbar picture `index`; none for an index other than 0..4.
std::optional<Move> toolbarMove(int index);

void applyMove(DateState& state, Move move, QDate today);

// The grid keys, named as on the keyboard; the virtual-key codes are those of the
// original key table (Right 39, Down 40, Left 37, Up 38, Page Up 33, Page Down 34).
enum class GridKey {
    Right = 39,
    Down = 40,
    Left = 37,
    Up = 38,
    PageUp = 33,
    PageDown = 34,
    Other = 0
};

// Maps a Qt key code (Qt::Key) to a grid key; modifiers are never looked at.
GridKey gridKeyFromQt(int qtKey);

// Applies a grid key. Arrows that leave the month land on the 1st of the next one
// (forward) or the last day of the previous one (backward).
void applyKey(DateState& state, GridKey key);

// The state for a date; a year outside kEarliestYear..kLatestYear is clamped to it.
DateState dateStateOf(QDate day);

// The state the clock's date shows (at start-up, the today move, midnight): its year held
// within kFirstTableYear..kLastTableYear, month and day kept as far as the month allows.
DateState clockStateOf(QDate today);

// Mouse-wheel turns as month moves. Qt reports a turn in eighths of a degree, 120 for a
// notch; a high-resolution wheel sends smaller parts, which add up here until they make a
// notch. Turning away from the user goes back a month, as a page up does.
class WheelSteps {
public:
    // The months to move for one more part of a turn: negative back, positive forward.
    int take(int angleDelta);

private:
    int pending_ = 0; // eighths of a degree not yet turned into a move
};
