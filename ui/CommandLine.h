// The program's command line, read before anything else is made. The options that work
// without a window (import, export, the sync's) run in the order given; --help and
// --version answer at once; with none of them the windows open. Qt's own window options
// (-platform, -style, -session…) are let through to Qt.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct CommandStep {
    enum class Kind { Import, Export, Sync, AddAccount, UpdateHolidays };
    Kind kind = Kind::Sync;
    // the file ("-" for an import: standard input), or the address (UpdateHolidays: none
    // for the one in the settings)
    QString value;
    QStringList accountOptions; // AddAccount: --user NAME, --calendar HREF…, --default HREF
    bool rfc7529 = false;       // Export: lunar rules as RSCALE rules, not as their dates
    bool allowEmptied = false;  // Sync: deletions it refused as too many carried out
};

struct CommandLine {
    enum class Action { Windows, Help, Version, Commands, Refused };
    Action action = Action::Windows;
    std::vector<CommandStep> steps; // Commands, in the order given
    QString refusal;                // Refused: what is wrong, one line
};

// The exit statuses the help and the manual page document.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1; // parts not read, a sync that failed, no display
inline constexpr int kExitUsage = 2;  // a wrong command line (also: a file not opened or written)

// `arguments` as the process got them, the program's name first.
CommandLine readCommandLine(const QStringList& arguments);

QString helpText();
QString versionText(); // "chengxing-calendar 1.0"

// Runs the steps one after another, stopping at the first that does not succeed, and
// answers with its status (0 when all did).
int runCommandSteps(const std::vector<CommandStep>& steps);
