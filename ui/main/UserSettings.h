// What the window remembers between runs: the grid font, the enlarged state and whether
// the information window is shown. Read and written through QSettings, so the file is
// in the platform's standard place; anything missing or unreadable gives the default.
#pragma once

#include <QString>

class QSettings;

struct UserSettings {
    QString gridFont; // empty: the toolkit's default
    bool enlarged = false;
    bool infoShown = true;
};

// The stored settings; a file that cannot be read or parsed, or a value of the wrong
// kind, gives the default for what it spoils.
UserSettings readUserSettings(const QSettings& settings);
void writeUserSettings(QSettings& settings, const UserSettings& values);
