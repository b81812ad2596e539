// One composition of the day-information text with the embedded collections, as every
// redraw of the month does.
#include "ui/info/DayInfo.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

static void BM_ComposeDayInfo(benchmark::State& state) {
    const TextCollections texts = loadTextCollections();
    int month = 1, day = 1;
    for (auto _ : state) {
        QString text = composeDayInfo(2024, month, day, texts);
        benchmark::DoNotOptimize(text.size());
        // Late dates search furthest into the birthday records.
        if (++day > 28) {
            day = 1;
            month = month % 12 + 1;
        }
    }
}
BENCHMARK(BM_ComposeDayInfo)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
