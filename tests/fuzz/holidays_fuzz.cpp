// libFuzzer target for the holiday file's parser: any bytes as a user's holidays.txt,
// laid over the built-in schedule, with the invariants that hold for any file:
// - the user's days win: a day the file gives is the file's in the overlay;
// - replaced years lose their built-in days: a built-in day of a year the file names
//   (its schedule year, so late-December 元旦 days count for the next year) and the file
//   does not give is no day of the schedule any more; other built-in days stay;
// - overlaying the same file twice changes nothing;
// - the accepted days, written back one a line, parse again with no problems and give
//   the same days;
// - names are UTF-8 without control characters, and every problem's line lies in the
//   text.
// A broken invariant aborts, so libFuzzer keeps the input that shows it.
#include "holidays/Schedule.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using holidays::Arrangement;
using holidays::DayKind;
using holidays::Schedule;

namespace {

[[noreturn]] void broken(const char* what, int y = 0, int m = 0, int d = 0) {
    std::fprintf(stderr, "invariant broken: %s (%04d-%02d-%02d)\n", what, y, m, d);
    std::abort();
}

bool same(const Arrangement& a, const Arrangement& b) {
    return a.kind == b.kind && a.holiday == b.holiday;
}

bool hasControl(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F ||
            (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F))
            return true;
    }
    return false;
}

// Every day of the years first..last, in order.
template <typename F> void eachDay(int first, int last, F&& f) {
    using namespace std::chrono;
    for (sys_days day = sys_days(year{first} / January / 1); day <= sys_days(year{last} / December / 31);
         day += days{1}) {
        const year_month_day ymd(day);
        f(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
    }
}

int linesIn(std::string_view text) {
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++lines;
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const Schedule builtIn = Schedule::builtIn();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Schedule user = Schedule::parse(text, "holidays.txt", nullptr);
    for (const auto& p : user.problems())
        if (p.line < 1 || p.line > linesIn(text) + 1)
            broken("a problem's line outside the text", p.line);

    Schedule merged = builtIn;
    merged.overlay(user);
    Schedule twice = merged;
    twice.overlay(user);

    const std::vector<int> years = user.years();
    const auto replaced = [&](int y) { return std::binary_search(years.begin(), years.end(), y); };
    // The user's days lie in its years and the Decembers before them. Every day from the
    // kept year before the first of them to the kept year after the last is checked (a file
    // without days: one built-in year).
    const int first = years.empty() ? 2024 : std::max(1900, years.front() - 2);
    const int last = years.empty() ? 2024 : std::min(2100, years.back() + 1);
    std::string written;
    eachDay(first, last, [&](int y, int m, int d) {
        const Arrangement own = user.lookup(y, m, d);
        const Arrangement base = builtIn.lookup(y, m, d);
        const Arrangement got = merged.lookup(y, m, d);
        if (own.kind != DayKind::None) {
            if (!same(got, own))
                broken("the user's day lost", y, m, d);
            if (!replaced(Schedule::scheduleYear(y, m, own.holiday)))
                broken("a user's day outside the user's years", y, m, d);
            if (own.holiday.empty() || hasControl(own.holiday) || own.holiday.find('#') != std::string::npos)
                broken("a name that cannot be", y, m, d);
            written += std::to_string(y) + '-' + std::to_string(m) + '-' + std::to_string(d) +
                       (own.kind == DayKind::Off ? " 休 " : " 班 ") + own.holiday + '\n';
        } else if (base.kind != DayKind::None && replaced(Schedule::scheduleYear(y, m, base.holiday))) {
            if (got.kind != DayKind::None)
                broken("a built-in day of a replaced year stayed", y, m, d);
        } else if (!same(got, base)) {
            broken("a built-in day of a kept year changed", y, m, d);
        }
        if (!same(twice.lookup(y, m, d), got))
            broken("overlaying twice changed a day", y, m, d);
    });
    if (twice.years() != merged.years())
        broken("overlaying twice changed the years");

    const Schedule again = Schedule::parse(written, "written", nullptr);
    if (!again.problems().empty())
        broken("accepted days did not parse again", again.problems().front().line);
    if (again.years() != years)
        broken("accepted days gave other years");
    eachDay(first, last, [&](int y, int m, int d) {
        if (!same(again.lookup(y, m, d), user.lookup(y, m, d)))
            broken("accepted days parsed again differ", y, m, d);
    });
    return 0;
}
