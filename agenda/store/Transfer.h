// Import and export of whole calendars between an iCalendar file and the store, with the
// problems in the words the user reads, whether on the command line or in a window.
#pragma once

#include "agenda/Event.h"
#include "agenda/store/EventStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct TransferReport {
    // Each problem on its own line, e.g. "FILE:LINE: reason" for a part of the text that
    // was not read (and so not saved).
    QStringList problems;
    QString summary;                  // e.g. "已导入 3 个日程（FILE）"
    std::vector<agenda::Event> saved; // import: the events now in the store
    // 0 all went well, 1 some parts were left out, 2 the file could not be opened or written.
    int status = 0;
};

// Reads the file and saves each event that was read whole; the rest is named with its
// line and nothing of it is written. A lunar event in the portable form is saved as the
// lunar event it was.
TransferReport importCalendar(const QString& path, const EventStore& store);

// The same for a calendar already read (standard input); `label` names it in the problems
// and the summary.
TransferReport importCalendarBytes(const QByteArray& bytes, const QString& label,
                                   const EventStore& store);

// How lunar events are written: Portable, as their dates (the first as DTSTART, the rest
// to 2100 as RDATE) with the rule beside them, which every calendar program shows on the
// right days; Rfc7529, as RSCALE=CHINESE rules, for the programs that expand those.
enum class ExportForm { Portable, Rfc7529 };

// Writes the events into one calendar file, replaced whole or not at all; `unreadable`
// are the store's files left out, named as problems.
TransferReport exportCalendar(const QString& path, const std::vector<agenda::Event>& events,
                              const std::vector<EventStore::Unreadable>& unreadable,
                              ExportForm form = ExportForm::Portable);
