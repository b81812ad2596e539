// What the agenda costs: one lunar rule over the whole range, and one month's grid of a
// full agenda.
#include "agenda/Expansion.h"
#include "agenda/Reminders.h"
#include "engine/calendar_days.h"
#include "full_agenda.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <vector>

using namespace bench;

// 闰四月初一, BACKWARD, over the 150 lunar years of the tables.
static void BM_LunarRuleOver150Years(benchmark::State& state) {
    Event event = lunarYearly(calendar_days::dayNumber(1900, 5, 29), 4, true, 1, Skip::Backward);
    const int64_t first = calendar_days::dayNumber(1900, 1, 1), last = calendar_days::dayNumber(2050, 1, 31);
    for (auto _ : state) {
        std::vector<agenda::Occurrence> found = agenda::occurrences(event, first, last);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_LunarRuleOver150Years)->Unit(benchmark::kMicrosecond);

// The events' occurrences on the 42 days of one month's grid (February 2024).
static void expandOverAMonthsGrid(benchmark::State& state, const std::vector<Event>& events) {
    const int64_t first = calendar_days::dayNumber(2024, 1, 28), last = first + 41;
    std::vector<agenda::Occurrence> found;
    for (auto _ : state) {
        found.clear();
        for (const Event& event : events)
            agenda::appendOccurrences(event, first, last, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["occurrences"] = static_cast<double>(found.size());
}

// The full agenda; argument 1: with the Gregorian rules imported from other programs.
static void BM_MonthGridOf1000Events(benchmark::State& state) {
    expandOverAMonthsGrid(state, fullAgenda(state.range(0) != 0));
}
BENCHMARK(BM_MonthGridOf1000Events)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same grid with the lunar rules alone, to see their share.
static void BM_MonthGridOf100LunarRules(benchmark::State& state) {
    std::vector<Event> events = fullAgenda(false);
    events.resize(100);
    expandOverAMonthsGrid(state, events);
}
BENCHMARK(BM_MonthGridOf100LunarRules)->Unit(benchmark::kMicrosecond);

// The reminders of the full agenda, every event with one, or the 100 lunar rules alone
// (argument 1), looked at on 2024-02-14 10:00 in Shanghai.
std::vector<Event> withReminders(bool lunarOnly) {
    std::vector<Event> events = fullAgenda(false);
    for (std::size_t i = 0; i < events.size(); ++i)
        if (!lunarOnly || i < 100)
            events[i].details.reminder = {agenda::Reminder::Kind::Before, 1, agenda::Reminder::Unit::Days};
    return events;
}

int64_t lookedAt() {
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    return agenda::instantOf({calendar_days::dayNumber(2024, 2, 14), 10 * 60});
}

// The next reminder after a look: what setting the alarm costs.
static void BM_NextReminder(benchmark::State& state) {
    const std::vector<Event> events = withReminders(state.range(0) != 0);
    const int64_t now = lookedAt();
    for (auto _ : state)
        benchmark::DoNotOptimize(agenda::nextDue(events, now, now + 400 * 86400));
}
BENCHMARK(BM_NextReminder)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The reminders of the last 24 hours: what a start or a resume looks through.
static void BM_RemindersOfADay(benchmark::State& state) {
    const std::vector<Event> events = withReminders(false);
    const int64_t now = lookedAt();
    for (auto _ : state) {
        std::vector<agenda::DueReminder> due = agenda::remindersDue(events, now - 86400, now);
        benchmark::DoNotOptimize(due.data());
    }
}
BENCHMARK(BM_RemindersOfADay)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
