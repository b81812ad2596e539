// Dialogs sized to the screen they open on, so their buttons are never off a small or
// scaled screen.
#pragma once

class QWidget;

#include <QSize>

// Resizes a dialog not shown yet to `wanted` (its size hint unless given) where that fits
// the available area of its parent's screen (with the frame the parent's window has),
// else to what fits; its least size is then no larger than the area either.
void fitDialogToScreen(QWidget& dialog, QSize wanted = {});
