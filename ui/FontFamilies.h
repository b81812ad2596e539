// Whether a font family is installed, answered from one listing of the system's fonts.
#pragma once

#include <QString>

// True when a face of `family` is installed, under any name its font files give it (the
// Latin name or a Chinese one), compared without case; a foundry in brackets after the
// name, as Qt lists some families, is left out. Generic names ("Sans Serif",
// "serif") and fontconfig's aliases are no faces. The system is asked once per process,
// like the font chooser's list: a font installed while the program runs counts from the
// next start.
bool fontFamilyInstalled(const QString& family);
