/*
 * Reads a text of dated lines into a table of days off and working days, and answers questions by
 * date or year. Parsing goes line by line: a bad line becomes a recorded problem and is skipped,
 * so the rest still loads. Entries are kept sorted by a numeric date key with no date twice, and
 * the list of years is sorted too, because lookups and merging rely on binary search. Each entry
 * holds an index into a shared list of names. A second schedule can be laid over the first,
 * replacing whole years rather than single days.
 */
#include "holidays/Schedule.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// The embedded text of resources/holidays/holidays.txt, generated at build time.
extern const char kBuiltInHolidaysText[];
extern const std::size_t kBuiltInHolidaysSize;

namespace holidays {
namespace {

constexpr std::size_t kMaxLineBytes = 1024;
// Caps only the problems tied to a line; the two closing summaries are added past this limit.
constexpr std::size_t kMaxProblems = 100;  // a file of junk is reported, not listed

// A separator between the fields: space, tab, or the ideographic space (U+3000) a
// Chinese input method types.
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// Returns the width in bytes of the separator at i, or 0 when there is none, so callers can both
// test and skip with it. i must lie inside s.
std::size_t blankAt(std::string_view s, std::size_t i) {
    if (s[i] == ' ' || s[i] == '\t')
        return 1;
    return s.substr(i).starts_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

// The same test at the end of s, which must not be empty.
std::size_t blankBefore(std::string_view s) {
    if (s.back() == ' ' || s.back() == '\t')
        return 1;
    return s.ends_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

std::string_view trim(std::string_view s) {
    while (!s.empty())
        if (const std::size_t n = blankAt(s, 0))
            s.remove_prefix(n);
        else
            break;
    while (!s.empty())
        if (const std::size_t n = blankBefore(s))
            s.remove_suffix(n);
        else
            break;
    return s;
}

// C0 controls but tab, DEL, and the C1 controls (U+0080..U+009F, C2 80..C2 9F in UTF-8):
// nothing a name may hold, and an escape sequence would reach a terminal.
bool hasControl(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return true;
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(s[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// Where the line starting the text ends, and where the next begins: LF, CRLF and a lone
// CR (old Mac editors) all end a line.
std::pair<std::size_t, std::size_t> lineEnd(std::string_view text) {
    // The second offset is at least 1 for a text that is not empty, so a loop that drops that many
    // bytes ends. For "a\r\nb" the result is {1, 3}.
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos)
        return {text.size(), text.size()};
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    return {end, end + (crlf ? 2 : 1)};
}

// Well-formed UTF-8 without overlong forms or surrogates; junk never reaches a name.
bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        // The sequence would run past the end of the text.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point that needs n continuation bytes. C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Reads a run of 1..maxDigits decimal digits from the front of s.
bool readNumber(std::string_view& s, std::size_t minDigits, std::size_t maxDigits, int& value) {
    std::size_t n = 0;
    value = 0;
    while (n < s.size() && n < maxDigits && s[n] >= '0' && s[n] <= '9')
        value = value * 10 + (s[n++] - '0');
    // A digit left over means the run is longer than maxDigits, so "20245-1-1" is not read as the
    // year 2024. On failure s stays as it was, but value may have changed.
    if (n < minDigits || (n < s.size() && s[n] >= '0' && s[n] <= '9'))
        return false;
    s.remove_prefix(n);
    return true;
}

// The year of a "YYYY-..." token, or 0: lets a bad date still name its year.
int leadingYear(std::string_view token) {
    int year = 0;
    if (!readNumber(token, 4, 4, year) || token.empty() || token.front() != '-')
        return 0;
    return year;
}

// Digits, '-', digits, '-', digits: meant as a date, whatever the numbers.
bool shapedLikeDate(std::string_view token) {
    int part = 0;
    for (int field = 0; field < 3; ++field) {
        // Eight digits at most keep the value within an int.
        if (!readNumber(token, 1, 8, part))
            return false;
        if (field < 2) {
            if (token.empty() || token.front() != '-')
                return false;
            token.remove_prefix(1);
        }
    }
    return token.empty();
}

// "YYYY-M-D" with one or two digits for month and day, a real Gregorian date 1900..2100.
bool parseDate(std::string_view token, int& y, int& m, int& d) {
    if (!readNumber(token, 4, 4, y) || token.empty() || token.front() != '-') return false;
    token.remove_prefix(1);
    if (!readNumber(token, 1, 2, m) || token.empty() || token.front() != '-') return false;
    token.remove_prefix(1);
    if (!readNumber(token, 1, 2, d) || !token.empty()) return false;
    // The range check also keeps the schedule year, at most 2101, within the int16_t of an entry;
    // ok() refuses dates such as 30 February.
    return y >= 1900 && y <= 2100 &&
           std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{unsigned(m)},
                                       std::chrono::day{unsigned(d)}}
               .ok();
}

// Takes the next run without separators off the front of s and leaves the rest there. The token is
// empty when nothing but separators remains.
std::string_view nextToken(std::string_view& s) {
    s = trim(s);
    std::size_t n = 0;
    while (n < s.size() && !blankAt(s, n))
        ++n;
    const std::string_view token = s.substr(0, n);
    s.remove_prefix(n);
    return token;
}

// 2024-02-10 becomes 20240210. Month and day take two decimal places each, so numeric order is
// date order.
int32_t keyOf(int y, int m, int d) { return y * 10000 + m * 100 + d; }

}  // namespace

// December days of the 元旦 holiday count towards the year that follows: 2023-12-30 under that name
// belongs to 2024, though its key keeps the date 2023.
int Schedule::scheduleYear(int year, int month, std::string_view holiday) {
    return month == 12 && holiday.starts_with("元旦") ? year + 1 : year;
}

Schedule Schedule::builtIn() {
    return parse(std::string_view(kBuiltInHolidaysText, kBuiltInHolidaysSize),
                 "holidays.txt (built in)", nullptr);
}

Schedule Schedule::parse(std::string_view text, const std::string& fileName,
                         std::vector<Problem>* problems) {
    Schedule s;
    std::unordered_map<int32_t, int> lineOfKey;  // first line of each date
    std::unordered_map<std::string, uint32_t> nameIndex;
    std::unordered_set<int> years;
    std::size_t unlisted = 0;
    // number carries the extra detail of a problem, such as the first line of a repeated date.
    // Past the cap problems are only counted.
    auto report = [&](int line, ProblemKind kind, int year, int number = 0) {
        if (s.problems_.size() >= kMaxProblems) {
            ++unlisted;
            return;
        }
        s.problems_.push_back(Problem{fileName, line, kind, number, year});
    };

    bool truncated = false;
    if (text.size() > kMaxTextBytes) {
        // Cut back to the last complete line, so that half a line is never read as a shorter but
        // valid one. Without any line end nothing is kept.
        text = text.substr(0, kMaxTextBytes);
        const std::size_t lastEnd = text.find_last_of("\r\n");
        text = text.substr(0, lastEnd == std::string_view::npos ? 0 : lastEnd + 1);
        truncated = true;
    }
    if (text.starts_with("\xEF\xBB\xBF"))  // the byte-order mark Windows editors write
        text.remove_prefix(3);

    int lineNumber = 0;
    while (!text.empty()) {
        const auto [end, next] = lineEnd(text);
        std::string_view line = text.substr(0, end);
        text.remove_prefix(next);
        // Blank and comment lines count too, so the numbers match those in an editor.
        ++lineNumber;

        // Measured before the comment is cut off, so a long comment also makes a line too long.
        if (line.size() > kMaxLineBytes) {
            report(lineNumber, ProblemKind::LineTooLong, leadingYear(trim(line)));
            continue;
        }
        // A '#' starts a comment anywhere in the line, so a name cannot contain one.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty())
            continue;

        const std::string_view dateToken = nextToken(line);
        const int year = leadingYear(dateToken);
        // This must come before the control check, which takes the byte C2 as the start of a
        // character.
        if (!isUtf8(line) || !isUtf8(dateToken)) {
            report(lineNumber, ProblemKind::NotUtf8, year);
            continue;
        }
        if (hasControl(line) || hasControl(dateToken)) {
            report(lineNumber, ProblemKind::ControlCharacter, year);
            continue;
        }
        int y = 0, m = 0, d = 0;
        if (!parseDate(dateToken, y, m, d)) {
            report(lineNumber, shapedLikeDate(dateToken) ? ProblemKind::BadDate : ProblemKind::Unreadable,
                   year);
            continue;
        }
        const std::string_view mark = nextToken(line);
        // The name is all that remains, so it may have separators inside.
        const std::string_view name = trim(line);
        if (mark.empty() || name.empty()) {
            // Without a name the schedule year cannot be worked out, so the problem goes under the
            // year of the date.
            report(lineNumber, ProblemKind::MissingField, y);
            continue;
        }
        const int scheduleYearOfLine = scheduleYear(y, m, name);
        DayKind kind = DayKind::None;
        if (mark == "休")
            kind = DayKind::Off;
        else if (mark == "班")
            kind = DayKind::Work;
        else {
            report(lineNumber, ProblemKind::BadMark, scheduleYearOfLine);
            continue;
        }
        const int32_t key = keyOf(y, m, d);
        if (const auto seen = lineOfKey.find(key); seen != lineOfKey.end()) {
            report(lineNumber, ProblemKind::DuplicateDate, scheduleYearOfLine, seen->second);
            continue;
        }
        // Only a line that passed every check claims its date; after a line with a bad mark, a
        // later line may still set that day.
        lineOfKey.emplace(key, lineNumber);

        // The size before appending is the index the new name will get.
        auto [name_it, added] = nameIndex.try_emplace(std::string(name), uint32_t(s.names_.size()));
        if (added)
            s.names_.emplace_back(name);
        s.entries_.push_back(Entry{key, kind, name_it->second, int16_t(scheduleYearOfLine)});
        // Only accepted lines add a year, so a year with nothing but bad lines is not covered and
        // replaces nothing in overlay.
        years.insert(scheduleYearOfLine);
    }
    // Year 0 makes this summary show up for every year in problemsOf.
    if (unlisted)
        s.problems_.push_back(
            Problem{fileName, lineNumber, ProblemKind::MoreUnlisted, int(unlisted), 0});
    if (truncated)
        s.problems_.push_back(Problem{fileName, lineNumber + 1, ProblemKind::TooBig, 0, 0});

    std::sort(s.entries_.begin(), s.entries_.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    s.years_.assign(years.begin(), years.end());
    std::sort(s.years_.begin(), s.years_.end());
    // Appended, so the caller can collect the problems of several texts in one list.
    if (problems)
        problems->insert(problems->end(), s.problems_.begin(), s.problems_.end());
    return s;
}

void Schedule::overlay(const Schedule& user) {
    auto replaced = [&user](int year) {
        return std::binary_search(user.years_.begin(), user.years_.end(), year);
    };
    // Goes by schedule year, not by date: one accepted user line for 2024 removes all the entries
    // of 2024 here, including 元旦 days in December 2023.
    std::erase_if(entries_, [&](const Entry& e) { return replaced(e.year); });

    // Names of removed entries stay in the list, since dropping them would shift the indexes the
    // kept entries hold.
    std::unordered_map<std::string, uint32_t> nameIndex;
    for (uint32_t i = 0; i < names_.size(); ++i)
        nameIndex.emplace(names_[i], i);
    std::vector<Entry> added;
    added.reserve(user.entries_.size());
    for (Entry e : user.entries_) {
        auto [it, isNew] = nameIndex.try_emplace(user.names_[e.holiday], uint32_t(names_.size()));
        if (isNew)
            names_.push_back(user.names_[e.holiday]);
        // An index means something only in its own schedule: name 0 of the user may be name 3
        // here.
        e.holiday = it->second;
        // The user's entries come in key order and keep it, as the search and the merge below
        // require.
        added.push_back(e);
    }
    // The user's day wins over a day of a kept year on the same date.
    std::erase_if(entries_, [&added](const Entry& e) {
        // Such a clash arises when the user lists 2023-12-31 under 元旦, hence for 2024, while a
        // kept entry has that date under another name for 2023.
        return std::binary_search(added.begin(), added.end(), e,
                                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
    });
    std::vector<Entry> merged;
    merged.reserve(entries_.size() + added.size());
    std::merge(entries_.begin(), entries_.end(), added.begin(), added.end(),
               std::back_inserter(merged),
               [](const Entry& a, const Entry& b) { return a.key < b.key; });
    entries_ = std::move(merged);

    std::vector<int> years;
    std::set_union(years_.begin(), years_.end(), user.years_.begin(), user.years_.end(),
                   std::back_inserter(years));
    years_ = std::move(years);
    problems_.insert(problems_.end(), user.problems_.begin(), user.problems_.end());
}

Arrangement Schedule::lookup(int year, int month, int day) const {
    const int32_t key = keyOf(year, month, day);
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const Entry& e, int32_t k) { return e.key < k; });
    // lower_bound stops at the first key not below the wanted one, which for an unlisted day is a
    // later date or the end.
    if (it == entries_.end() || it->key != key)
        return {};
    return Arrangement{it->kind, names_[it->holiday]};
}

bool Schedule::covers(int year) const {
    // Takes a schedule year: a text holding only 2023-12-30 元旦 covers 2024 but not 2023.
    return std::binary_search(years_.begin(), years_.end(), year);
}

std::vector<int> Schedule::years() const { return years_; }

std::vector<Problem> Schedule::problemsOf(int year) const {
    std::vector<Problem> result;
    // Year 0 marks a problem whose year is unknown, such as an unreadable line; it might concern
    // any year, so it is always included.
    for (const Problem& p : problems_)
        if (p.year == year || p.year == 0)
            result.push_back(p);
    return result;
}

}  // namespace holidays
