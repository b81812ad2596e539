// The official schedule of public holidays: for each day, whether it is a day off (休),
// a weekend day made a working day (班), or not in the schedule, and for which holiday.
// Plain C++ without Qt and without wording, so the grid, the day information and the
// tests ask one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace holidays {

enum class DayKind { None, Off, Work };  // not in the schedule / 休 / 班

struct Arrangement {
    DayKind kind = DayKind::None;
    std::string holiday;  // UTF-8, e.g. "春节"; empty when kind is None
};

// Why a line was skipped; the window words it.
enum class ProblemKind {
    LineTooLong,
    NotUtf8,
    BadDate,       // shaped like a date, but none that exists in 1900..2100
    Unreadable,    // not "date mark holiday" at all
    ControlCharacter,  // a control character (NUL, escape, DEL...) on the line
    MissingField,  // no mark or no holiday
    BadMark,       // neither 休 nor 班
    DuplicateDate, // `number` is the line that gave the date first
    MoreUnlisted,  // `number` more bad lines were not listed
    TooBig,        // the text beyond kMaxTextBytes was not read
    NotAFile       // a directory, device or pipe where the file should be (line 0)
};

// A line that was skipped. `year` is the schedule year the line would have belonged
// to, 0 when not even that could be read.
struct Problem {
    std::string file;
    int line = 0;
    ProblemKind kind = ProblemKind::Unreadable;
    int number = 0;
    int year = 0;
};

// Upper bound on the text parse() reads; anything beyond is reported and ignored.
inline constexpr std::size_t kMaxTextBytes = 4u << 20;

class Schedule {
public:
    // The embedded official schedule 2001..2026.
    static Schedule builtIn();

    // Parses the text format, one day a line: "2024-02-10 休 春节"; "#" starts a comment.
    // Lines end with LF, CRLF or CR; fields are parted by spaces, tabs or ideographic
    // spaces.
    // Bad lines are skipped and appended to *problems (may be null); the schedule also
    // keeps them (problems()).
    static Schedule parse(std::string_view text, const std::string& fileName,
                          std::vector<Problem>* problems);

    // Every year present in `user` replaces that year here; the other years stay.
    // The problems of `user` are kept with this schedule's own.
    void overlay(const Schedule& user);

    Arrangement lookup(int year, int month, int day) const;
    bool covers(int year) const;  // the year is in the schedule
    std::vector<int> years() const;  // the years in the schedule, ascending

    const std::vector<Problem>& problems() const { return problems_; }
    // A problem of the file itself, found before any text (it is not a regular file);
    // kept and reported with the lines' problems.
    void addProblem(Problem problem) { problems_.push_back(std::move(problem)); }
    std::vector<Problem> problemsOf(int year) const;  // of that year, and of no known year

    // The year a day belongs to: its own, except that the last days of December taken
    // for 元旦 are announced with the next year's holidays.
    static int scheduleYear(int year, int month, std::string_view holiday);

private:
    struct Entry {
        int32_t key;        // year * 10000 + month * 100 + day
        DayKind kind;
        uint32_t holiday;   // index into names_
        int16_t year;       // schedule year
    };

    std::vector<Entry> entries_;  // sorted by key, unique
    std::vector<std::string> names_;
    std::vector<int> years_;      // sorted, unique
    std::vector<Problem> problems_;
};

}  // namespace holidays
