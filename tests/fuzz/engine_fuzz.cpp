// libFuzzer target for the calendar engine: arbitrary sequences of calls on one clsDate
// through its public interface, each followed by the invariants that hold for any
// caller:
// - only std::out_of_range and std::overflow_error ever leave the engine, and a call
//   that throws leaves every property as it was;
// - sInitDate fails exactly for an argument beyond 16 bits (overflow) or a date outside
//   the years 100..9999 (out of range); lInitDate fails for a lunar year outside
//   1900..2100 and for a date that would leave the tables' days;
// - the Gregorian fields and the weekday agree with std::chrono;
// - inside the tables the lunar date is a real one and lInitDate of it gives back the
//   same day, and a lunar date set with lInitDate comes back from sInitDate, leap flag
//   included;
// - the solar term with its instant agrees with the solar term and the current date;
// - month names follow the lunar fields, and lunar festivals are silent in a leap month;
// - every text is valid UTF-8.
// A broken invariant aborts, so libFuzzer keeps the input that shows it.
//
// Input layout (so seeds can be written by hand, see make-corpus.py): a stream of
// operations, each one byte (taken modulo the number of operations) followed by its
// arguments. An integer argument starts with a kind byte: 0 = 4 bytes, 1 = 2 bytes
// (int16), 2 = 1 byte (int8), 3 = 1890 + one byte; little-endian. Missing bytes read 0.
#include "engine/clsDate.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
    std::abort();
}

#define CHECK(cond, detail)              \
    do {                                 \
        if (!(cond))                     \
            broken(#cond, (detail));     \
    } while (false)

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int32_t integer() {
        switch (byte() % 4) {
        case 0: {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= uint32_t{byte()} << (8 * i);
            return static_cast<int32_t>(v);
        }
        case 1: {
            uint16_t v = byte();
            v = static_cast<uint16_t>(v | (byte() << 8));
            return static_cast<int16_t>(v);
        }
        case 2:
            return static_cast<int8_t>(byte());
        default:
            return 1890 + byte();
        }
    }
    std::string text() {
        std::string s;
        for (int n = byte() % 24; n > 0; --n)
            s += static_cast<char>(byte());
        return s;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

void checkText(const std::string& s, const char* from) {
    CHECK(validUtf8(s), std::string(from));
}

// Everything a caller can read without arguments: the state before and after a call.
struct Snapshot {
    int32_t sYear, sMonth, sDay, lYear, lMonth, lDay, weekDay;
    bool leap;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
Snapshot snapshot(const clsDate& date) {
    return {date.sYear(), date.sMonth(), date.sDay(), date.lYear(),
            date.lMonth(), date.lDay(), date.sWeekDay(), date.IsLeap()};
}
std::string describe(const Snapshot& s) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d-%d-%d lunar %d-%d-%d%s weekday %d", s.sYear, s.sMonth,
                  s.sDay, s.lYear, s.lMonth, s.lDay, s.leap ? " leap" : "", s.weekDay);
    return buf;
}

using namespace std::chrono;

// The Gregorian date that sInitDate(Y, m, d) means, months and days carried over.
sys_days normalised(int32_t Y, int32_t m, int32_t d) {
    const int64_t monthIndex = int64_t{Y} * 12 + (int64_t{m} - 1);
    const int64_t yearPart = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    const auto month0 = static_cast<unsigned>(monthIndex - yearPart * 12);
    return sys_days{year{static_cast<int>(yearPart)} / month{month0 + 1} / 1} + days{int64_t{d} - 1};
}

constexpr sys_days kFirstDate = year{100} / January / 1;
constexpr sys_days kLastDate = year{9999} / December / 31;
constexpr sys_days kFirstLunar = year{1900} / January / 31;
constexpr sys_days kLastLunar = year{2101} / January / 28;

bool fits16(int32_t v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// The Gregorian fields name `day` and the weekday is its weekday, 1 = Sunday.
void checkGregorian(const clsDate& date, sys_days day) {
    const int expectedWeekday = static_cast<int>(weekday{day}.c_encoding()) + 1;
    CHECK(date.sWeekDay() == expectedWeekday, describe(snapshot(date)));
    CHECK(normalised(date.sYear(), date.sMonth(), date.sDay()) == day, describe(snapshot(date)));
}

// Inside the tables the lunar fields are a real lunar date, and it leads back to `day`.
void checkLunar(const clsDate& date, sys_days day) {
    const bool inside = day >= kFirstLunar && day <= kLastLunar;
    CHECK(date.lValid() == inside, describe(snapshot(date)));
    if (!inside)
        return;
    CHECK(date.lYear() >= 1900 && date.lYear() <= 2100 && date.lMonth() >= 1 &&
              date.lMonth() <= 12 && date.lDay() >= 1 && date.lDay() <= 30,
          describe(snapshot(date)));
    clsDate back;
    back.lInitDate(date.lYear(), date.lMonth(), date.lDay(), date.IsLeap());
    CHECK(back.IsLeap() == date.IsLeap(), describe(snapshot(date)) + " / " + describe(snapshot(back)));
    const year_month_day ymd{day};
    CHECK(back.sYear() == int(ymd.year()) && back.sMonth() == int(unsigned(ymd.month())) &&
              back.sDay() == int(unsigned(ymd.day())),
          describe(snapshot(date)) + " / " + describe(snapshot(back)));
}

void doSInitDate(clsDate& date, int32_t Y, int32_t m, int32_t d) {
    const bool argsFit = fits16(Y) && fits16(m) && fits16(d);
    const std::optional<sys_days> day =
        argsFit ? std::optional(normalised(Y, m, d)) : std::nullopt;
    const bool representable = day && *day >= kFirstDate && *day <= kLastDate;
    const Snapshot before = snapshot(date);
    const std::string call = std::to_string(Y) + "," + std::to_string(m) + "," + std::to_string(d);
    try {
        date.sInitDate(Y, m, d);
    } catch (const std::overflow_error&) {
        CHECK(!argsFit, "sInitDate " + call);
        CHECK(snapshot(date) == before, "sInitDate " + call);
        return;
    } catch (const std::out_of_range&) {
        CHECK(argsFit && !representable, "sInitDate " + call);
        CHECK(snapshot(date) == before, "sInitDate " + call);
        return;
    }
    CHECK(representable, "sInitDate " + call);
    CHECK(date.sYear() == Y && date.sMonth() == m && date.sDay() == d, "sInitDate " + call);
    checkGregorian(date, *day);
    checkLunar(date, *day);
}

void doLInitDate(clsDate& date, int32_t Y, int32_t m, int32_t d, bool leapFlag) {
    const Snapshot before = snapshot(date);
    const std::string call = std::to_string(Y) + "," + std::to_string(m) + "," +
                             std::to_string(d) + (leapFlag ? ",leap" : "");
    try {
        date.lInitDate(Y, m, d, leapFlag);
    } catch (const std::out_of_range&) {
        CHECK(snapshot(date) == before, "lInitDate " + call);
        return;
    }
    CHECK(Y >= 1900 && Y <= 2100, "lInitDate " + call);
    CHECK(date.lYear() == Y && date.lMonth() == m && date.lDay() == d, "lInitDate " + call);
    CHECK(!date.IsLeap() || leapFlag, "lInitDate " + call);
    const sys_days day = normalised(date.sYear(), date.sMonth(), date.sDay());
    const year_month_day ymd{day};
    CHECK(date.sYear() == int(ymd.year()) && date.sMonth() == int(unsigned(ymd.month())) &&
              date.sDay() == int(unsigned(ymd.day())),
          "lInitDate " + call + " gave " + describe(snapshot(date)));
    checkGregorian(date, day);
    CHECK(day >= kFirstLunar && day <= kLastLunar, "lInitDate " + call + " gave " + describe(snapshot(date)));
    // Every lunar month has at least 29 days, so such a date is a real one, and a date
    // that says it lies in a leap month lies in the year's leap month.
    if (Y <= 2100 && d >= 1 && d <= 29 && ((m >= 1 && m <= 12) || date.IsLeap())) {
        clsDate back;
        back.sInitDate(date.sYear(), date.sMonth(), date.sDay());
        CHECK(back.lYear() == Y && back.lMonth() == m && back.lDay() == d &&
                  back.IsLeap() == date.IsLeap(),
              "lInitDate " + call + " gave " + describe(snapshot(date)) + ", back " +
                  describe(snapshot(back)));
    }
}

// The term with its instant names the same term as lSolarTerm, on the current date.
void checkTermTime(const clsDate& date) {
    const std::optional<SolarTermTime> term = date.lSolarTermTime();
    const std::string name = date.lSolarTerm();
    const std::string state = describe(snapshot(date));
    CHECK(term.has_value() == !name.empty(), state + " term " + name);
    if (!term)
        return;
    checkText(term->name, "lSolarTermTime");
    CHECK(term->name == name, state + " " + term->name + " / " + name);
    const year_month_day ymd{normalised(date.sYear(), date.sMonth(), date.sDay())};
    CHECK(term->year == int(ymd.year()) && term->month == int(unsigned(ymd.month())) &&
              term->day == int(unsigned(ymd.day())),
          state + " term on " + std::to_string(term->year) + "-" + std::to_string(term->month) +
              "-" + std::to_string(term->day));
    CHECK(term->hour >= 0 && term->hour <= 23 && term->minute >= 0 && term->minute <= 59, state);
}

// A month's name: "" outside 1..12; otherwise "…月", with "闰" first exactly for a leap month.
void checkLunarMonthName(int32_t month, bool leap) {
    const std::string name = LunarMonthName(month, leap);
    const std::string call = std::to_string(month) + (leap ? " leap" : "");
    checkText(name, "LunarMonthName");
    if (month < 1 || month > 12) {
        CHECK(name.empty(), call + " " + name);
        return;
    }
    const std::string_view leapMark = "闰", monthMark = "月";
    const std::string_view text = name;
    CHECK(text.size() > monthMark.size() && text.substr(text.size() - monthMark.size()) == monthMark,
          call + " " + name);
    CHECK((text.substr(0, leapMark.size()) == leapMark) == leap, call + " " + name);
}

// The current month's name is LunarMonthName of the lunar fields, and "" without a lunar
// date; lunar festivals and their days off stay silent in a leap month.
void checkMonthName(const clsDate& date) {
    const std::string name = date.lMonthName();
    const std::string state = describe(snapshot(date));
    checkText(name, "lMonthName");
    CHECK(name == (date.lValid() ? LunarMonthName(date.lMonth(), date.IsLeap()) : std::string()),
          state + " " + name);
    if (date.IsLeap())
        CHECK(date.lHoliday().empty() && !date.lHolidayRecess(), state + " " + date.lHoliday());
}

// A query: its text must be UTF-8, it may only fail with a documented exception, and it
// never changes the object. `mustAnswer`: the query may not fail at all.
template <typename Query>
void ask(const clsDate& date, const char* name, Query query, bool mustAnswer = false) {
    const Snapshot before = snapshot(date);
    try {
        query();
    } catch (const std::out_of_range&) {
        CHECK(!mustAnswer, std::string(name) + " threw out_of_range");
    } catch (const std::overflow_error&) {
        CHECK(!mustAnswer, std::string(name) + " threw overflow_error");
    }
    CHECK(snapshot(date) == before, std::string(name));
}

// No successful sInitDate or lInitDate yet: the object holds day 0, and the questions
// about the current date answer for it ("" or false) instead of failing.
bool dateless(const clsDate& date) {
    return date.sYear() == 0 && date.sMonth() == 0 && date.sDay() == 0 && date.lYear() == 0;
}

void step(clsDate& date, Input& in) {
    constexpr int kOperations = 23;
    switch (in.byte() % kOperations) {
    case 0: {
        const int32_t Y = in.integer(), m = in.integer(), d = in.integer();
        doSInitDate(date, Y, m, d);
        break;
    }
    case 1: {
        const int32_t Y = in.integer(), m = in.integer(), d = in.integer();
        doLInitDate(date, Y, m, d, in.byte() & 1);
        break;
    }
    case 2:
        ask(date, "lSolarTerm", [&] { checkText(date.lSolarTerm(), "lSolarTerm"); }, dateless(date));
        break;
    case 3:
        ask(date, "wHoliday", [&] { checkText(date.wHoliday(), "wHoliday"); }, dateless(date));
        break;
    case 4:
        ask(date, "lHoliday", [&] { checkText(date.lHoliday(), "lHoliday"); }, dateless(date));
        break;
    case 5:
        ask(date, "sHoliday", [&] { checkText(date.sHoliday(), "sHoliday"); }, dateless(date));
        break;
    case 6:
        ask(
            date, "recess", [&] { (void)date.sHolidayRecess(), (void)date.lHolidayRecess(); },
            dateless(date));
        break;
    case 7:
        ask(date, "sWeekDayStr", [&] { checkText(date.sWeekDayStr(), "sWeekDayStr"); }, dateless(date));
        break;
    case 8: {
        const int32_t m = in.integer(), d = in.integer();
        ask(date, "Constellation2", [&] { checkText(date.Constellation2(m, d), "Constellation2"); });
        break;
    }
    case 9: {
        const int32_t m = in.integer(), d = in.integer();
        ask(date, "Constellation", [&] { checkText(date.Constellation(m, d), "Constellation"); });
        break;
    }
    case 10: {
        const int32_t Y = in.integer(), m = in.integer(), d = in.integer();
        ask(date, "IsToday", [&] { (void)date.IsToday(Y, m, d); });
        break;
    }
    case 11: {
        const int32_t Y = in.integer();
        ask(date, "Era", [&] { checkText(date.Era(Y), "Era"); });
        break;
    }
    case 12: {
        const int32_t n = in.integer();
        ask(date, "GanZhi", [&] { checkText(date.GanZhi(n), "GanZhi"); });
        break;
    }
    case 13: {
        const int32_t Y = in.integer();
        ask(date, "YearAttribute", [&] { checkText(date.YearAttribute(Y), "YearAttribute"); });
        break;
    }
    case 14: {
        const std::string digits = in.text();
        ask(date, "UpNumber", [&] {
            const std::string out = date.UpNumber(digits);
            if (validUtf8(digits))
                checkText(out, "UpNumber");
        });
        break;
    }
    case 15: {
        const int32_t d = in.integer();
        ask(date, "CDayStr", [&] { checkText(date.CDayStr(d), "CDayStr"); });
        break;
    }
    case 16:
        // The current lunar day's own name, as the grid asks it.
        ask(date, "CDayStr(lDay)", [&] { checkText(date.CDayStr(date.lDay()), "CDayStr(lDay)"); });
        break;
    case 17:
        ask(date, "GanZhi(lYear)", [&] {
            checkText(date.GanZhi(date.lYear()), "GanZhi(lYear)");
            checkText(date.YearAttribute(date.lYear()), "YearAttribute(lYear)");
        });
        break;
    case 18: {
        // A date that is certainly inside the tables, so the round trips run often.
        // Two bytes spread over the whole range (more days than a 16-bit value holds).
        const int64_t span = (kLastLunar - kFirstLunar).count() + 1;
        const int64_t step = int64_t{uint32_t{in.byte()} << 8 | in.byte()};
        const sys_days day = kFirstLunar + days{step * span / 65536};
        const year_month_day ymd{day};
        doSInitDate(date, int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
        break;
    }
    case 19: {
        const int32_t d = in.integer();
        ask(date, "Era(sYear)", [&] { checkText(date.Era(date.sYear() + d % 4), "Era(sYear)"); });
        break;
    }
    case 20:
        ask(date, "lSolarTermTime", [&] { checkTermTime(date); }, dateless(date));
        break;
    case 21:
        ask(date, "lMonthName", [&] { checkMonthName(date); }, dateless(date));
        break;
    default: {
        const int32_t m = in.integer();
        const bool leap = in.byte() & 1;
        checkLunarMonthName(m, leap);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Input in(data, size);
    clsDate date;
    for (int op = 0; op < 64 && !in.empty(); ++op)
        step(date, in);
    return 0;
}
