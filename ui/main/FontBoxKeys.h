// The keys of the closed font chooser (Combo1). A closed QComboBox takes Home, End, the
// arrows, the page keys, a typed letter and the wheel as a new choice; here the font
// changes only when the user picks a name in the open list (Enter or a click). The keys
// that would choose open the list instead, or do nothing.
#pragma once

#include <Qt>

class QComboBox;

// What a key does on the closed box.
enum class ClosedBoxKey {
    Pass,   // the box's own handling, which chooses nothing: Tab, Escape, Space, F4, Alt+Down
    Open,   // opens the list on the present name: Up, Down, Enter
    Nothing // taken and dropped: Home, End, Page Up, Page Down, Left, Right, typed text
};
ClosedBoxKey closedBoxKey(int qtKey, Qt::KeyboardModifiers modifiers, bool typesText);

// Installs the rule above, and drops the wheel, on `box`, which owns the filter.
void guardFontChooserKeys(QComboBox* box);
