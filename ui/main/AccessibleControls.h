// What screen readers are told about the main window's own controls: the grid (picMain) as
// a table of 6 x 7 day cells named, selected and focused as the month model says, the
// toolbar pictures (Image2) as buttons with a press action, and the two window buttons
// (Command1, Command2) named by what they do. The interfaces only answer from the model and
// the widgets; which day is in which cell and what a day is called stay in the model.
#pragma once

#include <QDate>
#include <QString>

class MonthModel;
class PictureBox;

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
