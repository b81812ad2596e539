// Import and export on the command line.
#include "ui/AgendaCommand.h"

#include "agenda/store/EventStore.h"
#include "agenda/store/Transfer.h"
#include "reasons/Reasons.h"

#include <QFile>

#include <cstdio>

namespace {

void say(std::FILE* to, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), to);
    std::fflush(to);
}

// The report on the streams: problems on stderr (the system's reasons in Chinese), the
// summary on stdout.
int told(const TransferReport& report) {
    // "已导入 0 个日程" beside the problems would read as a success: they say it alone.
    const bool nothingTaken = report.saved.empty() && !report.problems.isEmpty() &&
                              report.summary.startsWith(QStringLiteral("已导入"));
    if (!report.summary.isEmpty() && !nothingTaken)
        say(stdout, report.summary);
    for (const QString& problem : report.problems)
        say(stderr, chineseReason(problem));
    return report.status;
}

EventStore agendaStore() {
    return EventStore(EventStore::defaultDirectory());
}

} // namespace

int importCommand(const QString& path) {
    if (path != QLatin1String("-"))
        return told(importCalendar(path, agendaStore()));
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        say(stderr, QStringLiteral("无法读取标准输入：%1").arg(chineseReason(input.errorString())));
        return 2;
    }
    // One byte past the cap is enough to refuse it: an endless input is never held whole.
    QByteArray bytes;
    while (bytes.size() <= kMaxImportBytes) {
        const QByteArray part = input.read(kMaxImportBytes + 1 - bytes.size());
        if (part.isEmpty())
            break;
        bytes += part;
    }
    return told(importCalendarBytes(bytes, QStringLiteral("标准输入"), agendaStore()));
}

int exportCommand(const QString& path, ExportForm form) {
    EventStore store = agendaStore();
    EventStore::Loaded loaded = store.load();
    if (!loaded.failure.isEmpty())
        return told(folderUnreadable(path, loaded.failure));
    return told(exportCalendar(path, loaded.events, loaded.unreadable, form));
}
