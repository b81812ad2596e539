#include "agenda/store/Transfer.h"

#include "agenda/Ical.h"
#include "agenda/PortableForm.h"

#include <QFile>
#include <QSaveFile>

TransferReport importCalendar(const QString& path, const EventStore& store) {
    TransferReport report;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report.problems << QStringLiteral("无法打开 %1：%2").arg(path, file.errorString());
        report.status = 2;
        return report;
    }
    return importCalendarBytes(file.readAll(), path, store);
}

TransferReport importCalendarBytes(const QByteArray& bytes, const QString& label,
                                   const EventStore& store) {
    TransferReport report;
    const QString& path = label;
    agenda::Reading reading =
        agenda::readCalendar(std::string_view(bytes.constData(), size_t(bytes.size())));
    const std::vector<agenda::Problem> leftOut = agenda::leftOut(reading);
    for (const agenda::Problem& problem : leftOut)
        report.problems << QStringLiteral("%1:%2: %3")
                               .arg(path)
                               .arg(problem.line)
                               .arg(QString::fromStdString(problem.reason));
    for (agenda::Event& event : reading.events) {
        event = agenda::fromPortableForm(event);
        QString error;
        if (store.save(event, &error))
            report.saved.push_back(std::move(event));
        else
            report.problems << QStringLiteral("无法保存日程 %1：%2")
                                   .arg(QString::fromStdString(event.details.title), error);
    }
    report.summary = QStringLiteral("已导入 %1 个日程（%2）").arg(report.saved.size()).arg(path);
    if (!leftOut.empty())
        report.problems << QStringLiteral("%1 处无法读出，未导入").arg(leftOut.size());
    report.status = report.problems.isEmpty() ? 0 : 1;
    return report;
}

TransferReport exportCalendar(const QString& path, const std::vector<agenda::Event>& events,
                              const std::vector<EventStore::Unreadable>& unreadable,
                              ExportForm form) {
    TransferReport report;
    for (const EventStore::Unreadable& file : unreadable)
        report.problems << QStringLiteral("%1: %2（未导出）").arg(file.file, file.reason);
    std::vector<agenda::Event> written;
    written.reserve(events.size());
    for (const agenda::Event& event : events)
        written.push_back(agenda::toPortableForm(event, form == ExportForm::Rfc7529));
    const std::string text = agenda::writeCalendar(written);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        report.problems << QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
        report.status = 2;
        return report;
    }
    report.summary = QStringLiteral("已导出 %1 个日程到 %2").arg(events.size()).arg(path);
    report.status = unreadable.empty() ? 0 : 1;
    return report;
}
