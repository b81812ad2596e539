// The day-information window's share of an arrow key: the next day's text set into the
// box and the window painted at once, as the key's repaint does. Offscreen, with the
// "宋体" substitutes the program installs.
#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/FontSource.h"
#include "ui/model/AgendaBook.h"
#include "ui/model/MonthModel.h"

#include "agenda/Ical.h"
#include "full_agenda.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Arg 1: with the day's events of a 1,000-event agenda (100 lunar rules) at the top, as
// the window composes them from the month model; 0: no agenda.
void BM_InfoNextDay(benchmark::State& state) {
    const TextCollections texts = loadTextCollections();
    QTemporaryDir dir;
    std::vector<agenda::Event> events = bench::fullAgenda(false);
    for (size_t i = 0; i < events.size() && state.range(0); ++i) {
        events[i].uid = "bench-" + std::to_string(i);
        const std::string text = agenda::writeCalendar({events[i]});
        QFile file(dir.filePath(QString::fromStdString(events[i].uid) + QStringLiteral(".ics")));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) < 0 ||
            !file.flush())
            std::abort();
    }
    AgendaBook book(dir.path());
    book.reload();
    MonthModel model(std::make_shared<FixedClock>(QDate(2024, 1, 1)));
    model.setAgenda(&book);
    frmInfo info;
    info.show();
    QDate date(2024, 1, 1);
    int lines = 0;
    for (auto _ : state) {
        date = date.addDays(1);
        model.select(date.year(), date.month(), date.day());
        QStringList agenda;
        for (const AgendaLine& line : model.agendaLines(date.day()))
            agenda << line.text;
        lines += int(agenda.size());
        info.setText(withAgendaLines(composeDayInfo(date.year(), date.month(), date.day(), texts), agenda));
        info.repaint();
    }
    state.counters["event_lines_per_day"] = double(lines) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_InfoNextDay)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installSongtiSubstitutes();
    installChineseSansSubstitute();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
