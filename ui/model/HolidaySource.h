// The holiday schedule the program uses: the built-in official one, with the years of
// the user's own holidays.txt laid over it, loaded once at start-up.
#pragma once

#include "holidays/Schedule.h"

#include <QString>

#include <cstdio>

class HolidaySource {
public:
    // Built-in schedule only.
    HolidaySource();

    // Built-in schedule overlaid with the file at `userFile`; a missing or unreadable
    // file is no extension. Problems of the file are written to `problemLog` (may be
    // null) once, one line each: "<file>:<line>: <reason>".
    static HolidaySource load(const QString& userFile, FILE* problemLog);

    // load() of holidays.txt in the user's data location, problems to stderr.
    static HolidaySource loadDefault();

    // Where the program looks for the user's file: holidays.txt under the first
    // QStandardPaths::AppDataLocation directory that holds one (the user's own comes first).
    static QString userFilePath();

    const holidays::Schedule& schedule() const { return schedule_; }

private:
    holidays::Schedule schedule_;
};

// "<file>:<line>: <reason>", as the problem log writes it
QString problemLine(const holidays::Problem& problem);
