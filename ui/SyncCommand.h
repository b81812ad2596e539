// The sync on the command line: `Calendar --add-account URL --user NAME` and
// `Calendar --sync` run the sync executable (chengxing-calendar-sync, beside this program
// or in its libexec folder) with this process's own streams and answer with its status.
// The window program itself never loads the network or keyring libraries.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The exit status of a sync command, or none when the arguments ask for something else.
std::optional<int> runSyncCommand(int argc, char* argv[]);

// The sync executable's arguments for this program's arguments, or none when they are
// not a sync command (argv[0] left out of both).
std::optional<std::vector<std::string>> syncArguments(const std::vector<std::string>& arguments);
