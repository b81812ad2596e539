// Which installed fonts the grid font chooser lists, and where a name goes in its
// sorted list. Symbol faces, vertical-text faces, the variants of the three core
// families and a few faces that cannot show the grid are left out.
#pragma once

#include <QString>
#include <QStringList>

bool fontPassesFilter(const QString& name);

// The family of a name as the font database lists it, without the foundry it adds when
// several foundries make the family ("Nimbus Sans [urw]" gives "Nimbus Sans").
QString familyWithoutFoundry(const QString& name);

// The names in the chooser's order (alphabetical ignoring case, equal names in
// case-sensitive order), each once.
QStringList sortedFamilies(QStringList names);

// Index of the entry the chooser shows for the grid's font: the first of `namesInUse`
// (the font's own name, the family the system resolved it to, the family that draws its
// Chinese) that `listed` holds; -1 when it holds none. A default such as "Sans Serif" or
// a substituted "宋体" is not listed under its own name.
int shownFamilyIndex(const QStringList& listed, const QStringList& namesInUse);
