/*
 * Brings calendar bytes into the store and writes events out to one calendar file, telling the
 * outcome in a TransferReport. Import runs from the bytes through a guess at their encoding, the
 * reader and the change out of the portable form to one save per event, so a failed part does not
 * undo those already saved. Export turns the events into the chosen form, joins them into one text
 * and replaces the target in a single step. Neither direction keeps state between calls.
 */
#include "agenda/store/Transfer.h"

#include "agenda/Ical.h"
#include "agenda/PortableForm.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace {

// Whether the bytes hold more well-formed UTF-8 sequences beyond ASCII than bytes that
// are none: then they are UTF-8 with a fault, not another encoding.
bool mostlyUtf8(const QByteArray& bytes) {
    // For example 中文 in GBK, D6 D0 CE C4, gives 0 sequences and 4 faults: no byte is followed by
    // one of the form 10xxxxxx.
    qsizetype sequences = 0, faults = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The length comes from the lead byte alone: E4 gives 3, while a continuation byte such as
        // 80 gives 0 and so counts as a fault.
        const int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Checked before the loop reads ahead; a sequence cut off by the end of the bytes is a
        // fault.
        bool whole = n > 0 && i + n <= bytes.size();
        for (int k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(bytes[i + k]) >> 6) == 0x2;
        if (!whole) {
            ++faults;
            // Only one byte is passed over, so a good sequence starting right after the bad byte
            // is still counted.
            ++i;
            continue;
        }
        sequences += n > 1;
        i += n;
    }
    return sequences > faults;
}

// The text as UTF-8 when it is not UTF-8 but reads cleanly as GB18030 (GBK and GB2312
// are within it), as older Chinese programs write; none otherwise.
std::optional<QByteArray> fromGb18030(const QByteArray& bytes) {
    // The call only prepares the decoding; making the QString runs it, and hasError() means
    // nothing before that.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(bytes));
    if (!utf8.hasError() || mostlyUtf8(bytes))
        return std::nullopt;
    // Qt has this codec only where its build or platform supplies it; without it the bytes go to
    // the reader unchanged.
    QStringDecoder gb18030("GB18030");
    if (!gb18030.isValid())
        return std::nullopt;
    const QString text = gb18030(bytes);
    if (gb18030.hasError())
        return std::nullopt;
    return text.toUtf8();
}

}  // namespace

TransferReport importCalendar(const QString& path, const EventStore& store) {
    QString reason;
    std::optional<QByteArray> bytes = readRegularFile(path, kMaxImportBytes, &reason);
    if (!bytes) {
        TransferReport report;
        report.problems << QStringLiteral("无法读取 %1：%2").arg(path, reason);
        report.status = 2;
        return report;
    }
    return importCalendarBytes(*bytes, path, store);
}

TransferReport importCalendarBytes(const QByteArray& bytes, const QString& label,
                                   const EventStore& store) {
    TransferReport report;
    // Checked here as well, since bytes can arrive without passing through readRegularFile and its
    // limit.
    if (bytes.size() > kMaxImportBytes) {
        report.problems << QStringLiteral("%1 过大（%2，一次最多导入 %3），未导入")
                               .arg(label, sizeText(bytes.size()), sizeText(kMaxImportBytes));
        report.status = 2;
        return report;
    }
    if (bytes.trimmed().isEmpty()) {
        report.problems << QStringLiteral("%1 是空文件，没有日程").arg(label);
        report.status = 1;
        return report;
    }
    const std::optional<QByteArray> converted = fromGb18030(bytes);
    // Refers to one of the two arrays without copying, so `converted` has to outlive the view
    // handed to the reader.
    const QByteArray& text = converted ? *converted : bytes;
    agenda::Reading reading =
        agenda::readCalendar(std::string_view(text.constData(), size_t(text.size())));
    // The events left out, and what was left out of the events kept.
    const std::vector<agenda::Problem> leftOut = agenda::leftOut(reading);
    for (const agenda::Problem& problem : leftOut)
        report.problems << QStringLiteral("%1:%2: %3")
                               .arg(label)
                               .arg(problem.line)
                               .arg(QString::fromStdString(problem.reason));
    bool unsaved = false;
    for (agenda::Event& event : reading.events) {
        event = agenda::fromPortableForm(event);
        QString error;
        // A failed save does not end the loop, and the event is moved from only on success, so its
        // title is still there for the message.
        if (store.save(event, &error)) {
            report.saved.push_back(std::move(event));
        } else {
            unsaved = true;
            report.problems << QStringLiteral("无法保存日程 %1：%2")
                                   .arg(QString::fromStdString(event.details.title), error);
        }
    }
    // Goes into the summary if there is one, else a problem line says it; in the summary it leaves
    // the status at 0.
    const QString encoding = converted ? QStringLiteral("，文件不是 UTF-8，已按 GB18030 编码读入") : QString();
    // Said once: with nothing imported, the problems above are the whole story.
    if (!report.saved.empty() || (reading.problems.empty() && !unsaved))
        report.summary = QStringLiteral("已导入 %1 个日程（%2%3）").arg(report.saved.size()).arg(label, encoding);
    else if (converted)
        report.problems << QStringLiteral("%1 不是 UTF-8，已按 GB18030 编码读入").arg(label);
    if (!report.saved.empty() && !reading.problems.empty())
        report.problems << QStringLiteral("%1 处无法读出，未导入").arg(reading.problems.size());
    report.status = report.problems.isEmpty() ? 0 : 1;
    return report;
}

// `failure` is joined to the fixed words with nothing between, so it must bring its own closing
// punctuation.
TransferReport folderUnreadable(const QString& path, const QString& failure) {
    TransferReport report;
    report.problems << failure << QStringLiteral("未导出，%1 保持原样").arg(path);
    report.status = 2;
    return report;
}

TransferReport exportCalendar(const QString& path, const std::vector<agenda::Event>& events,
                              const std::vector<EventStore::Unreadable>& unreadable,
                              ExportForm form) {
    TransferReport report;
    // Named before the writing starts, so they are reported even if that fails.
    for (const EventStore::Unreadable& file : unreadable)
        report.problems << QStringLiteral("%1: %2（未导出）").arg(file.file, file.reason);
    std::vector<agenda::Event> written;
    written.reserve(events.size());
    for (const agenda::Event& event : events)
        written.push_back(agenda::toPortableForm(event, form == ExportForm::Rfc7529));
    const std::string text = agenda::writeCalendar(written);
    // Writes go to a temporary file that commit() puts in place of the target; returning before
    // that discards it and leaves the old file as it was.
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
