// The agenda's commands: `chengxing-calendar --import FILE` reads an iCalendar file (or
// standard input, for "-") into the agenda's folder, `--export FILE` writes every event
// there into one file. They run without a window, from a console or a script; the
// command line (CommandLine.h) calls them.
#pragma once

#include "agenda/store/Transfer.h"

#include <QString>

// Each answers with its exit status: 0 done, 1 parts left out, 2 the file could not be
// opened or written. The summary goes to standard output, each problem to standard error.
int importCommand(const QString& path);
int exportCommand(const QString& path, ExportForm form = ExportForm::Portable);
