// The agenda's command line: `Calendar --import FILE` reads an iCalendar file into the
// agenda's folder, `Calendar --export FILE` writes every event there into one file. Both
// run without a window, so they work from a console or a script.
#pragma once

#include <optional>

// The exit status of an agenda command, or none when the arguments ask for the windows.
std::optional<int> runAgendaCommand(int argc, char* argv[]);
