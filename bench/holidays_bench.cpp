// The holiday schedule's start-up cost (parse the embedded text) and what the grid asks
// of it per redraw (one lookup per day of the month).
#include "holidays/Schedule.h"

#include <benchmark/benchmark.h>

// Building the built-in schedule from its embedded text, as start-up does once.
static void BM_BuiltInSchedule(benchmark::State& state) {
    for (auto _ : state) {
        holidays::Schedule s = holidays::Schedule::builtIn();
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_BuiltInSchedule)->Unit(benchmark::kMicrosecond);

// The 31 lookups of one month, months spread over the covered years and beyond.
static void BM_MonthLookups(benchmark::State& state) {
    const holidays::Schedule s = holidays::Schedule::builtIn();
    int year = 2001, month = 1;
    for (auto _ : state) {
        for (int day = 1; day <= 31; ++day) {
            holidays::Arrangement a = s.lookup(year, month, day);
            benchmark::DoNotOptimize(a);
        }
        if (++month > 12) {
            month = 1;
            year = year == 2027 ? 2001 : year + 1;
        }
    }
}
BENCHMARK(BM_MonthLookups);

BENCHMARK_MAIN();
