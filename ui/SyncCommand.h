// The sync on the command line: `chengxing-calendar --add-account URL --user NAME` and
// `chengxing-calendar --sync` run the sync executable (chengxing-calendar-sync, beside
// this program or in its libexec folder) with this process's own streams and answer with
// its status. The window program itself never loads the network or keyring libraries.
#pragma once

#include <string>
#include <vector>

// Runs the sync executable with `arguments` ("sync", or "add-account --url URL --user
// NAME …"); an account's password is asked on the terminal when standard input is one.
// Answers with its exit status, 1 when it cannot be found or started.
int runSyncCommand(const std::vector<std::string>& arguments);

// Runs the holiday update (chengxing-calendar-holidays, found as the sync executable is)
// with `arguments` (none, or the address of a year's file) and answers with its status.
int runHolidayUpdate(const std::vector<std::string>& arguments);
