// Import and export on the command line.
#include "ui/AgendaCommand.h"

#include "agenda/store/EventStore.h"
#include "agenda/store/Transfer.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

void say(std::FILE* to, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), to);
}

// The report on the streams: problems on stderr, the summary on stdout.
int told(const TransferReport& report) {
    if (!report.summary.isEmpty())
        say(stdout, report.summary);
    for (const QString& problem : report.problems)
        say(stderr, problem);
    return report.status;
}

}  // namespace

std::optional<int> runAgendaCommand(int argc, char* argv[]) {
    int at = 1;
    while (at < argc && std::strcmp(argv[at], "--import") != 0 && std::strcmp(argv[at], "--export") != 0)
        ++at;
    if (at == argc)
        return std::nullopt;
    QCoreApplication app(argc, argv);
    // The program's own names, which place the agenda's folder.
    QCoreApplication::setOrganizationName(QStringLiteral("Calendar"));
    QCoreApplication::setApplicationName(QStringLiteral("Calendar"));
    if (at + 1 >= argc) {
        say(stderr, QStringLiteral("用法：Calendar --import 文件.ics | --export 文件.ics"));
        return 2;
    }
    QString path = QString::fromLocal8Bit(argv[at + 1]);
    EventStore store(EventStore::defaultDirectory());
    if (std::strcmp(argv[at], "--import") == 0)
        return told(importCalendar(path, store));
    EventStore::Loaded loaded = store.load();
    if (!loaded.failure.isEmpty())
        return told(folderUnreadable(path, loaded.failure));
    return told(exportCalendar(path, loaded.events, loaded.unreadable));
}
