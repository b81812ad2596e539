// Import and export on the command line.
#include "ui/AgendaCommand.h"

#include "agenda/Ical.h"
#include "agenda/store/EventStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

namespace {

void say(std::FILE* to, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), to);
}

// Reads the file and saves each event that was read whole; every part that was not is
// named with its line, and nothing of it is written.
int importFile(const QString& path, const EventStore& store) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(stderr, QStringLiteral("无法打开 %1：%2").arg(path, file.errorString()));
        return 2;
    }
    QByteArray bytes = file.readAll();
    agenda::Reading reading = agenda::readCalendar(std::string_view(bytes.constData(), bytes.size()));
    for (const agenda::Problem& problem : reading.problems)
        say(stderr, QStringLiteral("%1:%2: %3").arg(path).arg(problem.line).arg(QString::fromStdString(problem.reason)));
    int saved = 0;
    for (const agenda::Event& event : reading.events) {
        QString error;
        if (store.save(event, &error))
            ++saved;
        else
            say(stderr, QStringLiteral("无法保存日程 %1：%2").arg(QString::fromStdString(event.details.title), error));
    }
    say(stdout, QStringLiteral("已导入 %1 个日程（%2）").arg(saved).arg(path));
    if (!reading.problems.empty())
        say(stderr, QStringLiteral("%1 处无法读出，未导入").arg(reading.problems.size()));
    return saved == static_cast<int>(reading.events.size()) && reading.problems.empty() ? 0 : 1;
}

// Writes every event of the folder into one calendar; files that cannot be read are
// named and left out.
int exportFile(const QString& path, const EventStore& store) {
    EventStore::Loaded loaded = store.load();
    for (const EventStore::Unreadable& file : loaded.unreadable)
        say(stderr, QStringLiteral("%1: %2（未导出）").arg(file.file, file.reason));
    std::string text = agenda::writeCalendar(loaded.events);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        say(stderr, QStringLiteral("无法写入 %1：%2").arg(path, file.errorString()));
        return 2;
    }
    say(stdout, QStringLiteral("已导出 %1 个日程到 %2").arg(loaded.events.size()).arg(path));
    return loaded.unreadable.empty() ? 0 : 1;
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
    return std::strcmp(argv[at], "--import") == 0 ? importFile(path, store) : exportFile(path, store);
}
