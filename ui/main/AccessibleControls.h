// What screen readers are told about the main window's own controls: the grid (picMain) as
// a table of 6 x 7 day cells named, selected and focused as the month model says (the
// cells before the 1st and after the last day named as the neighbouring months' days), with
// the weekday names as its column headers; the toolbar pictures (Image2) as buttons with a
// press action, the two window buttons (Command1, Command2) named by what they do, the logo
// (Image1) named, the title once (its shadow Label2 is left out). The information window
// is a frame, and its text (Text1) is read by logical lines, its "=" rules as 分隔线.
// The interfaces only answer from the model and the widgets; which day is in which cell and
// what a day is called stay in the model.
#pragma once

#include <vector>

#include <QDate>
#include <QString>

class MonthModel;
class PictureBox;
class QWidget;

// Installs the interfaces for these controls; once per process is enough, more is harmless.
void installAccessibleControls();

// What a window button's caption means, for its accessible name ("↗" is "放大窗口"); other
// captions are returned as they are.
QString windowButtonName(const QString& caption);

// Tells screen readers that the grid's selection went from `before` to the model's
// selected day: the cells' names when the month changed, the selection, and the focus when
// the grid has it.
void announceGridSelection(PictureBox& grid, const MonthModel& model, QDate before);
// Tells screen readers that the grid took the focus: the selected cell has it.
void announceGridFocus(PictureBox& grid, const MonthModel& model);

// Says `text` through screen readers as a notification shown in `window`, as a change they
// would not hear otherwise (the window's new size after F11).
void announce(QWidget& window, const QString& text);

// The day information as a screen reader reads it: the same characters at the same
// offsets (so the caret's place holds), each line of "=" the word 分隔线 padded with blanks
// to its length.
QString spokenDayText(const QString& text);
// The logical line around `offset` in `text` ('\n'-separated): from its first character
// to the start of the next line (its line break included), however it wraps on screen.
struct TextRange {
    int start = 0;
    int end = 0;
    bool operator==(const TextRange&) const = default;
};
TextRange logicalLineAt(const QString& text, int offset);

// The box's text holds word joiners (U+2060) that keep list words whole on the screen; a
// reader is given the text without them, so its offsets and the box's differ by the
// joiners before them.
class JoinerOffsets {
public:
    explicit JoinerOffsets(const QString& boxText);
    int toReader(int boxOffset) const;
    int toBox(int readerOffset) const;

private:
    std::vector<int> joiners_; // the box offsets of the joiners, rising
};
