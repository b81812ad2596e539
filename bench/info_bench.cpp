// The day-information window's share of an arrow key: the next day's text set into the
// box and the window painted at once, as the key's repaint does. Offscreen, with the
// "宋体" substitutes the program installs.
#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/FontSource.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

namespace {

void BM_InfoNextDay(benchmark::State& state) {
    const TextCollections texts = loadTextCollections();
    frmInfo info;
    info.show();
    QDate date(2024, 1, 1);
    for (auto _ : state) {
        date = date.addDays(1);
        info.setText(composeDayInfo(date.year(), date.month(), date.day(), texts));
        info.repaint();
    }
}

} // namespace

BENCHMARK(BM_InfoNextDay)->Unit(benchmark::kMicrosecond);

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
