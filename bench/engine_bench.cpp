// What the window asks of the engine: one conversion, one whole month grid, and the
// almanac of one day.
#include "engine/almanac.h"
#include "engine/calendar_days.h"
#include "engine/clsDate.h"

#include <benchmark/benchmark.h>

// One Gregorian-to-lunar conversion with the lunar fields read, over dates spread
// across the whole table range (late years walk the most).
static void BM_Conversion(benchmark::State& state) {
    clsDate date;
    int year = 1901, day = 1;
    for (auto _ : state) {
        date.sInitDate(year, 7, day);
        benchmark::DoNotOptimize(date.lYear() + date.lMonth() + date.lDay() + date.IsLeap());
        if (++day > 28) {
            day = 1;
            year = year == 2100 ? 1901 : year + 1;
        }
    }
}
BENCHMARK(BM_Conversion);

// The engine work for one month of the grid: per day, the date, the day-off flag, the
// three festivals, the solar term and the lunar day name (the month's name on its first day).
static void BM_MonthGrid(benchmark::State& state) {
    clsDate date;
    int year = 1901, month = 1;
    for (auto _ : state) {
        for (int day = 1; day <= 31; ++day) {
            date.sInitDate(year, month, day);
            bool off = date.sHolidayRecess() || date.lHolidayRecess();
            std::string s = date.sHoliday();
            std::string w = date.wHoliday();
            std::string l = date.lHoliday();
            std::string t = date.lSolarTerm();
            std::string n = date.lDay() == 1 ? date.lMonthName() : date.CDayStr(date.lDay());
            benchmark::DoNotOptimize(off);
            benchmark::DoNotOptimize(s.size() + w.size() + l.size() + t.size() + n.size());
        }
        if (++month > 12) {
            month = 1;
            year = year == 2100 ? 1901 : year + 1;
        }
    }
}
BENCHMARK(BM_MonthGrid)->Unit(benchmark::kMicrosecond);

// The almanac of one day with the texts the day information shows, over days spread across
// the whole range (a step of 37 days meets every month and every term).
static void BM_AlmanacOfADay(benchmark::State& state) {
    int64_t day = almanac::kFirstDay;
    for (auto _ : state) {
        const std::optional<almanac::Day> a = almanac::dayOf(day);
        benchmark::DoNotOptimize(a->yi.size() + a->ji.size() + almanac::naYin(a->dayPillar).size() +
                                 almanac::phenologyName(a->phenology).size());
        day += 37;
        if (day > almanac::kLastDay)
            day -= almanac::kLastDay - almanac::kFirstDay;
    }
}
BENCHMARK(BM_AlmanacOfADay);
