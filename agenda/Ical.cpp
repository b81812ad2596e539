// iCalendar reading and writing. The text is unfolded into content lines here, so every
// problem has its line and every line this program does not model is kept byte for byte;
// each modelled property is parsed by libical, and written by it.
#include "agenda/Ical.h"

#include "agenda/Libical.h"
#include "agenda/RuleText.h"
#include "agenda/Times.h"
#include "agenda/Zones.h"
#include "engine/calendar_days.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <strings.h>

namespace agenda {

namespace {

struct Line {
    int number = 0;    // of its first physical line
    std::string text;  // unfolded; empty when over long
    bool overlong = false;
};

constexpr const char* kOverlong = "这一行过长（超过 1 MB），未读入";

// UTF-8 without control characters but the tab, as RFC 5545 allows in a content line
// (libical would cut a value at a NUL and change others on writing).
bool validText(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return false;
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
                return false;
        i += n;
    }
    return true;
}

// Content lines of the text: CRLF or LF line ends, a line starting with a space or a tab
// continues the one before (RFC 5545 folding); blank lines are dropped.
std::vector<Line> unfold(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<Line> lines;
    int number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view physical = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (!physical.empty() && physical.back() == '\r')
            physical.remove_suffix(1);
        const bool continued = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t') && !lines.empty();
        if (continued)
            physical.remove_prefix(1);
        else if (!physical.empty())
            lines.push_back({number, {}});
        else
            continue;
        // An over-long line is never copied, nor handed to libical, whose parsing time
        // grows with the square of a line's length.
        Line& line = lines.back();
        if (line.overlong)
            continue;
        if (line.text.size() + physical.size() > kMaxLineBytes) {
            line.overlong = true;
            std::string().swap(line.text);
            continue;
        }
        line.text.append(physical);
    }
    return lines;
}

// A TEXT value with its escapes resolved (RFC 5545 3.3.11: \\ \; \, \n \N). A backslash
// before anything else is kept with what follows, as the text it most likely is (a
// Windows path); libical would turn "\t" into a tab and drop other backslashes.
std::string unescapedText(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        char next = value[i + 1];
        if (next == 'n' || next == 'N')
            text += '\n';
        else if (next == '\\' || next == ';' || next == ',')
            text += next;
        else
            text.append({c, next});
        ++i;
    }
    return text;
}

// The property name of a content line, upper-cased; empty when the line has no value.
std::string nameOf(const std::string& line) {
    std::size_t end = line.find_first_of(";:");
    if (end == std::string::npos || end == 0)
        return {};
    std::string name = line.substr(0, end);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

// Where the value begins: after the first colon outside a quoted parameter value.
std::size_t valueStart(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i + 1;
    }
    return std::string::npos;
}

// Whether the parameters of a line (its text before the value) hold `part`, any case.
bool containsPart(const std::string& head, const char* part) {
    std::string upper = head;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper.find(part) != std::string::npos;
}

bool isLine(const std::string& line, const char* name, const char* value) {
    std::size_t colon = valueStart(line);
    return colon != std::string::npos && nameOf(line) == name &&
           strcasecmp(line.substr(colon).c_str(), value) == 0;
}

std::string componentOf(const std::string& line, const char* what) {
    std::size_t start = valueStart(line);
    if (start == std::string::npos || nameOf(line) != what)
        return {};
    std::string value = line.substr(start);
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::toupper(c); });
    return value;
}

constexpr const char* kNamelessBoundary = "BEGIN 或 END 没有组件名";

// BEGIN and END name their component; one that names none would end a component for one
// reader and be a property for another.
bool wellFormedBoundary(const std::string& line) {
    std::string name = nameOf(line);
    return (name != "BEGIN" && name != "END") || !componentOf(line, name.c_str()).empty();
}

// A component's lines from BEGIN to END, nested components included.
struct Block {
    std::string kind;  // VEVENT, VTIMEZONE, VALARM...
    std::vector<Line> lines;
};

// Splits the text into the blocks of its calendars. Text outside a calendar and blocks
// left open are problems.
std::vector<Block> blocksOf(const std::vector<Line>& lines, std::vector<Problem>& problems) {
    std::vector<Block> blocks;
    bool inCalendar = false;
    bool sawCalendar = false;
    bool outside = false;  // within lines outside any calendar, named once at their first
    std::size_t before = problems.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        std::string begin = componentOf(line.text, "BEGIN");
        if (!inCalendar) {
            if (begin == "VCALENDAR")
                inCalendar = sawCalendar = true;
            else if (!outside)
                problems.push_back({line.number, "日历（BEGIN:VCALENDAR）之外的内容"});
            outside = !inCalendar;
            continue;
        }
        if (componentOf(line.text, "END") == "VCALENDAR") {
            inCalendar = false;
            continue;
        }
        if (begin.empty()) {
            if (line.overlong)
                problems.push_back({line.number, kOverlong});
            continue;  // a property of the calendar itself
        }
        // Collect the component to its matching END.
        Block block{begin, {line}};
        std::vector<std::string> open{begin};
        std::size_t k = i + 1;
        for (; k < lines.size() && !open.empty(); ++k) {
            const std::string& text = lines[k].text;
            if (std::string inner = componentOf(text, "BEGIN"); !inner.empty())
                open.push_back(inner);
            else if (std::string end = componentOf(text, "END"); !end.empty()) {
                if (end != open.back())
                    break;
                open.pop_back();
            }
            block.lines.push_back(lines[k]);
        }
        if (!open.empty()) {
            problems.push_back({line.number, begin + " 没有正确结束（缺少 END:" + open.back() + "）"});
            // Go on after the broken END, or at the calendar's own END.
            bool calendarEnds = k < lines.size() && componentOf(lines[k].text, "END") == "VCALENDAR";
            i = calendarEnds ? k - 1 : k;
            continue;
        }
        i = k - 1;
        blocks.push_back(std::move(block));
    }
    if (!sawCalendar) {
        problems.resize(before);
        problems.push_back({1, "不是 iCalendar 日历（没有 BEGIN:VCALENDAR）"});
    }
    else if (inCalendar)
        problems.push_back({lines.empty() ? 1 : lines.back().number, "日历没有结束（END:VCALENDAR）"});
    return blocks;
}

std::string joined(const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines)
        text += line.text + "\r\n";
    return text;
}

// The VTIMEZONE texts of a file by TZID, for the zones the system does not know.
using Zones = std::map<std::string, std::string>;

// Whether a VTIMEZONE's observances repeat more often than daily: libical's expansion of
// such a zone never ends.
bool repeatsWithinADay(const Block& block) {
    for (const Line& line : block.lines) {
        if (nameOf(line.text) != "RRULE")
            continue;
        std::string value = line.text.substr(std::min(valueStart(line.text), line.text.size()));
        if (containsPart(value, "SECONDLY") || containsPart(value, "MINUTELY") || containsPart(value, "HOURLY"))
            return true;
    }
    return false;
}

// A file's zone definition, when the system's database does not know the zone by its
// name; the system's is used for the others, the same wherever the event came from.
void addZone(const Block& block, Zones& zones, std::vector<Problem>& problems) {
    std::string tzid;
    for (const Line& line : block.lines)
        if (nameOf(line.text) == "TZID" && valueStart(line.text) != std::string::npos)
            tzid = line.text.substr(valueStart(line.text));
    if (tzid.empty() || ical::systemKnows(tzid))
        return;
    if (repeatsWithinADay(block)) {
        problems.push_back({block.lines.front().number,
                            "时区 " + tzid + " 的规则每天变化多次，无法使用；其中的时间按本地时间显示"});
        return;
    }
    std::string text = joined(block.lines);
    if (ical::registerZone(tzid, text))
        zones[tzid] = std::move(text);
    else
        problems.push_back({block.lines.front().number, "无法读出时区 " + tzid + "（VTIMEZONE）"});
}

// The reminder an alarm gives: a DISPLAY or AUDIO alarm at or before the start; none for
// any other, which is then kept as it was.
std::optional<Reminder> reminderOf(const std::vector<std::string>& alarm) {
    std::optional<Reminder> found;
    bool shown = false;
    for (const std::string& text : alarm) {
        std::string name = nameOf(text);
        if (name == "ACTION")
            shown = isLine(text, "ACTION", "DISPLAY") || isLine(text, "ACTION", "AUDIO");
        if (name != "TRIGGER")
            continue;
        ical::Property trigger(icalproperty_new_from_string(text.c_str()));
        if (!trigger || icalproperty_get_first_parameter(trigger.get(), ICAL_RELATED_PARAMETER) ||
            text.find("VALUE=DATE-TIME") != std::string::npos)
            return std::nullopt;
        icaltriggertype t = icalproperty_get_trigger(trigger.get());
        int before = -icaldurationtype_as_int(t.duration);  // seconds
        if (!icaltime_is_null_time(t.time) || before < 0)
            return std::nullopt;
        Reminder reminder;
        if (before == 0) {
            reminder.kind = Reminder::Kind::AtStart;
        } else {
            reminder.kind = Reminder::Kind::Before;
            if (before % 86400 == 0)
                reminder = {Reminder::Kind::Before, before / 86400, Reminder::Unit::Days};
            else if (before % 3600 == 0)
                reminder = {Reminder::Kind::Before, before / 3600, Reminder::Unit::Hours};
            else
                reminder = {Reminder::Kind::Before, (before + 59) / 60, Reminder::Unit::Minutes};
        }
        found = reminder;
    }
    if (!shown)
        return std::nullopt;
    return found;
}

// The calendar an RRULE value names in its RSCALE part when it is neither the Chinese nor
// the Gregorian one, which are the only ones expanded; empty otherwise.
std::string unknownScaleOf(const std::string& rule) {
    for (std::size_t from = 0; from < rule.size();) {
        std::size_t end = std::min(rule.find(';', from), rule.size());
        std::string part = rule.substr(from, end - from);
        from = end + 1;
        if (part.size() <= 7 || strncasecmp(part.c_str(), "RSCALE=", 7) != 0)
            continue;
        std::string scale = part.substr(7);
        std::transform(scale.begin(), scale.end(), scale.begin(), [](unsigned char c) { return std::toupper(c); });
        return scale == "CHINESE" || scale == "GREGORIAN" ? std::string() : scale;
    }
    return {};
}

// Names of the components that are not events, for the report of what was skipped.
std::string componentWords(const std::string& kind) {
    static const std::map<std::string, std::string> words = {
        {"VTODO", "待办"}, {"VJOURNAL", "日志"}, {"VFREEBUSY", "忙闲时间"}, {"VAVAILABILITY", "可用时间"}};
    auto found = words.find(kind);
    return (found == words.end() ? std::string("组件") : found->second) + "（" + kind + "）";
}

// One VEVENT as read, before the events are put together by their UID.
struct Read {
    int line = 0;
    std::string uid;
    Details details;
    std::string ruleText;
    int ruleLine = 0;
    std::vector<std::pair<int, std::string>> moreRules;  // their lines and values
    std::vector<DateTime> excluded;
    std::vector<DateTime> added;
    std::vector<Event::Period> periods;
    std::optional<DateTime> recurrenceId;
    std::string recurrenceIdLine;
    bool thisAndFuture = false;
    std::map<std::string, std::string> zones;  // the file's definitions its times use
    std::vector<Problem> notices;  // what was left out of an event that is kept
};

class EventReader {
public:
    EventReader(const Block& block, const Zones& zones) : block_(block), zones_(zones) {}

    // The event, or the reason it cannot be read in *problem.
    std::optional<Read> read(Problem* problem);

private:
    std::optional<DateTime> timeOf(const Line& line, icalproperty_kind kind, bool* isDate);
    void settleZone(DateTime& time);
    bool readProperty(const Line& line, const std::string& name);
    void readPeriods(const Line& line);
    bool readComponent(std::size_t& i);  // from its BEGIN line to its END line
    bool settleTimes();                  // the end, the all-day flag and the exceptions
    bool fail(const Line& line, std::string reason) {
        problem_ = {line.number, std::move(reason)};
        return false;
    }
    // A part the event does without: named, and the event read on.
    void leaveOut(int line, std::string reason) { read_.notices.push_back({line, std::move(reason)}); }

    const Block& block_;
    const Zones& zones_;
    Read read_;
    Problem problem_;
    bool hasStart_ = false;
    std::size_t alarmAt_ = 0;  // where in the kept lines the reminder's alarm was read
    bool startIsDate_ = false;
    std::optional<DateTime> end_;
    std::optional<int> durationSeconds_;
    int endLine_ = 0;  // of the DTEND or DURATION that gave the end
    // EXDATE and RDATE lines, one value each: the line it came from, the text to read.
    std::vector<std::pair<const Line*, std::string>> exdates_;
    std::vector<std::pair<const Line*, std::string>> rdates_;
};

std::optional<DateTime> EventReader::timeOf(const Line& line, icalproperty_kind kind, bool* isDate) {
    ical::Property property(icalproperty_new_from_string(line.text.c_str()));
    icalerror_clear_errno();
    if (!property || icalproperty_isa(property.get()) != kind)
        return std::nullopt;
    icalvalue* value = icalproperty_get_value(property.get());
    if (!value)
        return std::nullopt;
    icaltimetype t = kind == ICAL_RDATE_PROPERTY ? icalproperty_get_rdate(property.get()).time
                                                 : icalvalue_get_datetimedate(value);
    if (isDate)
        *isDate = t.is_date != 0;
    const char* tzid = nullptr;
    if (icalparameter* parameter = icalproperty_get_first_parameter(property.get(), ICAL_TZID_PARAMETER))
        tzid = icalparameter_get_tzid(parameter);
    std::optional<DateTime> time = ical::dateTimeOf(t, tzid);
    if (time)
        settleZone(*time);
    return time;
}

void EventReader::settleZone(DateTime& time) {
    if (time.kind != DateTime::Kind::Zoned)
        return;
    if (auto own = zones_.find(time.zone); own != zones_.end())
        read_.zones[time.zone] = own->second;  // the file's definition goes with the event
    else if (std::string iana = ical::ianaNameOf(time.zone); !iana.empty())
        time.zone = iana;  // a Windows name without a definition: the zone CLDR names
}

bool EventReader::readProperty(const Line& line, const std::string& name) {
    Details& details = read_.details;
    auto text = [&](std::string& into) {
        into = unescapedText(std::string_view(line.text).substr(valueStart(line.text)));
        return true;
    };
    if (name == "UID")
        return text(read_.uid);
    if (name == "SUMMARY")
        return text(details.title);
    if (name == "DESCRIPTION")
        return text(details.notes);
    if (name == "DTSTART") {
        std::optional<DateTime> start = timeOf(line, ICAL_DTSTART_PROPERTY, &startIsDate_);
        if (!start)
            return fail(line, "无法读出开始时间（DTSTART）");
        details.start = *start;
        hasStart_ = true;
        return true;
    }
    if (name == "DTEND") {
        end_ = timeOf(line, ICAL_DTEND_PROPERTY, nullptr);
        endLine_ = line.number;
        if (!end_)
            leaveOut(line.number, "无法读出结束时间（DTEND），按没有结束时间读入");
        return true;
    }
    if (name == "DURATION") {
        ical::Property property(icalproperty_new_from_string(line.text.c_str()));
        icalerror_clear_errno();
        if (!property) {
            leaveOut(line.number, "无法读出时长（DURATION），按没有结束时间读入");
            return true;
        }
        durationSeconds_ = icaldurationtype_as_int(icalproperty_get_duration(property.get()));
        endLine_ = line.number;
        return true;
    }
    if (name == "RECURRENCE-ID") {
        read_.recurrenceId = timeOf(line, ICAL_RECURRENCEID_PROPERTY, nullptr);
        read_.recurrenceIdLine = line.text;
        read_.thisAndFuture = containsPart(line.text.substr(0, valueStart(line.text)), "RANGE=THISANDFUTURE");
        return read_.recurrenceId ? true : fail(line, "无法读出 RECURRENCE-ID");
    }
    if (name == "RRULE") {
        if (std::string scale = unknownScaleOf(line.text.substr(valueStart(line.text))); !scale.empty()) {
            // Kept as it came, so it goes back out unchanged; the event stays on its start.
            leaveOut(line.number, "不支持的历法 RSCALE=" + scale + "，此日程只显示开始那一次，规则原样保留");
            details.keptLines.push_back(line.text);
            return true;
        }
    }
    if (name == "RRULE" && read_.ruleText.empty()) {
        read_.ruleText = line.text.substr(valueStart(line.text));
        read_.ruleLine = line.number;
        return true;
    }
    if (name == "RRULE") {
        read_.moreRules.push_back({line.number, line.text.substr(valueStart(line.text))});
        return true;
    }
    bool periods = name == "RDATE" && containsPart(line.text.substr(0, valueStart(line.text)), "VALUE=PERIOD");
    if (periods)
        readPeriods(line);
    if (name == "EXDATE" || (name == "RDATE" && !periods)) {
        // One property per value, so libical reads each (it keeps only the first).
        std::size_t colon = valueStart(line.text);
        std::string head = line.text.substr(0, colon);
        std::string values = line.text.substr(colon);
        for (std::size_t from = 0; from <= values.size();) {
            std::size_t comma = std::min(values.find(',', from), values.size());
            (name == "EXDATE" ? exdates_ : rdates_).push_back({&line, head + values.substr(from, comma - from)});
            from = comma + 1;
        }
        return true;
    }
    details.keptLines.push_back(line.text);
    return true;
}

// The periods of an RDATE;VALUE=PERIOD line (start/end or start/duration), each read
// alone as libical keeps only the first; one it cannot read is left out, the line is kept.
void EventReader::readPeriods(const Line& line) {
    std::size_t colon = valueStart(line.text);
    std::string head = line.text.substr(0, colon);
    std::string values = line.text.substr(colon);
    for (std::size_t from = 0; from < values.size();) {
        std::size_t comma = std::min(values.find(',', from), values.size());
        ical::Property property(icalproperty_new_from_string((head + values.substr(from, comma - from)).c_str()));
        icalerror_clear_errno();
        from = comma + 1;
        if (!property || icalproperty_isa(property.get()) != ICAL_RDATE_PROPERTY) {
            leaveOut(line.number, "无法读出附加时段（RDATE;VALUE=PERIOD）的一个值，未显示");
            continue;
        }
        icalperiodtype period = icalproperty_get_rdate(property.get()).period;
        const char* tzid = nullptr;
        if (icalparameter* parameter = icalproperty_get_first_parameter(property.get(), ICAL_TZID_PARAMETER))
            tzid = icalparameter_get_tzid(parameter);
        std::optional<DateTime> start = ical::dateTimeOf(period.start, tzid);
        if (!start) {
            leaveOut(line.number, "无法读出附加时段（RDATE;VALUE=PERIOD）的一个值，未显示");
            continue;
        }
        std::optional<DateTime> end = icaltime_is_null_time(period.end) ? std::nullopt : ical::dateTimeOf(period.end, tzid);
        settleZone(*start);
        if (end)
            settleZone(*end);
        else
            end = inZoneOf(instantOf(*start) + icaldurationtype_as_int(period.duration), *start);
        read_.periods.push_back({*start, *end});
    }
}

bool EventReader::readComponent(std::size_t& i) {
    // Kept whole; the last alarm that is a reminder becomes the reminder. The reminder's
    // alarm is written after the kept ones, so the last one read is the one written last
    // and a second round trip writes the alarms in the order the first wrote them.
    const std::vector<Line>& lines = block_.lines;
    Details& details = read_.details;
    std::vector<std::string> inner;
    for (int depth = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].overlong)
            return fail(lines[i], kOverlong);
        if (!validText(lines[i].text))
            return fail(lines[i], "不是 UTF-8 文本，或含有控制字符");
        if (!wellFormedBoundary(lines[i].text))
            return fail(lines[i], kNamelessBoundary);
        inner.push_back(lines[i].text);
        std::string name = nameOf(lines[i].text);
        if (name == "TRIGGER" && !ical::Property(icalproperty_new_from_string(lines[i].text.c_str())))
            leaveOut(lines[i].number, "无法读出提醒时间（TRIGGER），这一提醒不会响起，原样保留");
        // Nesting by the same rule as the block splitter, so both end the component at
        // the same line.
        depth += !componentOf(lines[i].text, "BEGIN").empty() ? 1 : !componentOf(lines[i].text, "END").empty() ? -1 : 0;
        if (depth == 0)
            break;
    }
    std::optional<Reminder> reminder;
    if (componentOf(inner.front(), "BEGIN") == "VALARM")
        reminder = reminderOf(inner);
    if (reminder) {
        // The alarm it replaces goes back where it was read, so the kept alarms keep
        // their order from one round trip to the next.
        details.keptLines.insert(details.keptLines.begin() + std::ptrdiff_t(alarmAt_), details.alarmLines.begin(),
                                 details.alarmLines.end());
        alarmAt_ = details.keptLines.size();
        details.reminder = *reminder;
        details.alarmLines = std::move(inner);
    } else {
        details.keptLines.insert(details.keptLines.end(), inner.begin(), inner.end());
    }
    return true;
}

bool EventReader::settleTimes() {
    // No DTEND: DURATION, or else one day for a date and no time for a date-time (RFC 5545).
    Details& details = read_.details;
    if (!hasStart_)
        return fail(block_.lines.front(), "日程没有开始时间（DTSTART）");
    details.allDay = startIsDate_;
    if (end_) {
        details.end = *end_;
    } else if (durationSeconds_ && details.allDay) {
        details.end = {details.start.day + *durationSeconds_ / 86400};
        details.endByDuration = true;
    } else if (durationSeconds_) {
        details.end = inZoneOf(instantOf(details.start) + *durationSeconds_, details.start);
        details.endByDuration = true;
    } else {
        details.end = details.start;
        details.end.day += details.allDay ? 1 : 0;
    }
    bool endsBefore = details.allDay || details.end.kind == details.start.kind
                          ? details.end.day < details.start.day ||
                                (details.end.day == details.start.day &&
                                 instantOf(details.end) < instantOf(details.start))
                          : instantOf(details.end) < instantOf(details.start);
    // An all-day event is written in days: an end within a day (a DATE-TIME DTEND beside
    // a DATE DTSTART) takes in that whole day.
    if (details.allDay) {
        const bool withinADay = details.end.minute > 0 || details.end.second > 0;
        details.end = DateTime{details.end.day + (withinADay ? 1 : 0)};  // a date, as it is written
    }
    if (endsBefore) {
        // Read as if it had no end: a date-time lasts no time, a date its day.
        leaveOut(endLine_ ? endLine_ : block_.lines.front().number, "结束时间早于开始时间，按没有结束时间读入");
        details.end = details.start;
        details.end.day += details.allDay ? 1 : 0;
        details.endByDuration = false;
    }
    for (const auto& [line, text] : exdates_) {
        bool isDate = false;
        std::optional<DateTime> day = timeOf({line->number, text}, ICAL_EXDATE_PROPERTY, &isDate);
        if (!day) {
            // Kept as it came, so saving the event does not lose it.
            leaveOut(line->number, "无法读出排除日期（EXDATE），未排除，原样保留");
            details.keptLines.push_back(text);
            continue;
        }
        if (isDate && !details.allDay) {
            // That day's occurrence.
            day->minute = details.start.minute;
            day->second = details.start.second;
            day->kind = details.start.kind;
            day->zone = details.start.zone;
        }
        if (details.allDay)
            *day = DateTime{day->day};  // written as a date: that day's occurrence
        read_.excluded.push_back(*day);
    }
    for (const auto& [line, text] : rdates_) {
        std::optional<DateTime> day = timeOf({line->number, text}, ICAL_RDATE_PROPERTY, nullptr);
        if (!day) {
            leaveOut(line->number, "无法读出附加日期（RDATE），未显示，原样保留");
            details.keptLines.push_back(text);
            continue;
        }
        if (details.allDay)
            *day = DateTime{day->day};
        read_.added.push_back(*day);
    }
    return true;
}

std::optional<Read> EventReader::read(Problem* problem) {
    read_.line = block_.lines.front().number;
    const std::vector<Line>& lines = block_.lines;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const Line& line = lines[i];
        std::string name = nameOf(line.text);
        bool read = true;
        if (line.overlong)
            read = fail(line, kOverlong);
        else if (!validText(line.text))
            read = fail(line, "不是 UTF-8 文本，或含有控制字符");
        else if (!wellFormedBoundary(line.text))
            read = fail(line, kNamelessBoundary);
        else if (name.empty() || valueStart(line.text) == std::string::npos)
            read = fail(line, "不是 iCalendar 内容行（名称:值）");
        else if (name == "BEGIN")
            read = readComponent(i);
        else
            read = readProperty(line, name);
        if (!read) {
            *problem = problem_;
            return std::nullopt;
        }
    }
    if (!settleTimes()) {
        *problem = problem_;
        return std::nullopt;
    }
    return std::move(read_);
}

std::string generatedUid(const Block& block) {
    // The same event imported twice gets the same UID, so it is not doubled: FNV-1a of
    // its text, the same on every machine.
    uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char c : joined(block.lines))
        hash = (hash ^ c) * 0x100000001b3u;
    char text[48];
    std::snprintf(text, sizeof text, "%016llx@calendar.local", static_cast<unsigned long long>(hash));
    return text;
}

// ---- writing ----

// Folds a content line at 75 octets, never inside a UTF-8 character.
void appendFolded(std::string& out, const std::string& line) {
    std::size_t from = 0;
    std::size_t room = 75;
    while (line.size() - from > room) {
        std::size_t cut = from + room;
        while (cut > from && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut == from)
            cut = from + room;  // no character starts here at all: cut the bytes as they come
        out.append(line, from, cut - from).append("\r\n ");
        from = cut;
        room = 74;
    }
    out.append(line, from, std::string::npos).append("\r\n");
}

// libical's text of a component, folded again by appendFolded: libical 3.0 leaves a
// stray CR at the end of a long value it folds (a line that ends just where it folds).
std::string serialised(icalcomponent* component) {
    std::string out;
    for (Line& line : unfold(ical::takeString(icalcomponent_as_ical_string_r(component)))) {
        while (!line.text.empty() && line.text.back() == '\r')
            line.text.pop_back();
        appendFolded(out, line.text);
    }
    return out;
}

bool hasProperty(const std::vector<std::string>& lines, const char* name) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return nameOf(l) == name; });
}

icaltriggertype triggerOf(const Reminder& reminder) {
    static const int unitSeconds[] = {60, 3600, 86400};
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    int seconds = reminder.kind == Reminder::Kind::Before
                      ? reminder.amount * unitSeconds[static_cast<int>(reminder.unit)]
                      : 0;
    trigger.duration = icaldurationtype_from_int(-seconds);
    return trigger;
}

std::string alarmText(const Details& details) {
    std::string out;
    if (!details.alarmLines.empty() && reminderOf(details.alarmLines) == details.reminder) {
        for (const std::string& line : details.alarmLines)
            appendFolded(out, line);
        return out;
    }
    if (details.reminder.kind == Reminder::Kind::None)
        return out;
    ical::Component alarm(icalcomponent_new(ICAL_VALARM_COMPONENT));
    icalcomponent_add_property(alarm.get(), icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm.get(), icalproperty_new_description(details.title.c_str()));
    icalcomponent_add_property(alarm.get(), icalproperty_new_trigger(triggerOf(details.reminder)));
    return serialised(alarm.get());
}

// What a VEVENT says beyond its details: for the event itself its rule and dates, for an
// occurrence it moved the start the rule gave it.
struct Dates {
    std::string rule;
    const std::vector<std::string>* moreRules = nullptr;
    const std::vector<DateTime>* excluded = nullptr;
    const std::vector<DateTime>* added = nullptr;
    std::optional<DateTime> recurrenceId;
    bool thisAndFuture = false;
    bool recurrenceIdIsDate = false;  // as the event's own start: the occurrence it names
};

std::string eventText(const std::string& uid, const Details& details, const Dates& dates) {
    ical::Component event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    icalcomponent* e = event.get();
    icalcomponent_add_property(e, icalproperty_new_uid(uid.c_str()));
    if (!hasProperty(details.keptLines, "DTSTAMP"))
        icalcomponent_add_property(
            e, icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    auto time = [&](icalproperty* property, const DateTime& t) {
        if (t.kind == DateTime::Kind::Zoned && !details.allDay)
            icalproperty_add_parameter(property, icalparameter_new_tzid(t.zone.c_str()));
        icalcomponent_add_property(e, property);
    };
    if (dates.recurrenceId) {
        // In the form of the event's own start, so it still names the occurrence it replaces.
        icalproperty* id =
            icalproperty_new_recurrenceid(ical::icalTimeOf(*dates.recurrenceId, dates.recurrenceIdIsDate));
        if (dates.thisAndFuture)
            icalproperty_add_parameter(id, icalparameter_new_range(ICAL_RANGE_THISANDFUTURE));
        if (dates.recurrenceId->kind == DateTime::Kind::Zoned && !dates.recurrenceIdIsDate)
            icalproperty_add_parameter(id, icalparameter_new_tzid(dates.recurrenceId->zone.c_str()));
        icalcomponent_add_property(e, id);
    }
    time(icalproperty_new_dtstart(ical::icalTimeOf(details.start, details.allDay)), details.start);
    if (details.endByDuration) {
        int64_t seconds = details.allDay ? (details.end.day - details.start.day) * 86400
                                         : instantOf(details.end) - instantOf(details.start);
        icalcomponent_add_property(e, icalproperty_new_duration(icaldurationtype_from_int(static_cast<int>(seconds))));
    } else {
        time(icalproperty_new_dtend(ical::icalTimeOf(details.end, details.allDay)), details.end);
    }
    icalcomponent_add_property(e, icalproperty_new_summary(details.title.c_str()));
    if (!details.notes.empty())
        icalcomponent_add_property(e, icalproperty_new_description(details.notes.c_str()));
    if (dates.excluded)
        for (const DateTime& day : *dates.excluded)
            time(icalproperty_new_exdate(ical::icalTimeOf(day, details.allDay)), day);
    if (dates.added)
        for (const DateTime& day : *dates.added) {
            icaldatetimeperiodtype added{ical::icalTimeOf(day, details.allDay), icalperiodtype_null_period()};
            time(icalproperty_new_rdate(added), day);
        }
    std::string text = serialised(e);
    text.erase(text.rfind("END:VEVENT"));
    // libical would reorder the rule's parts and drop SKIP=OMIT: the rule goes in as text.
    if (!dates.rule.empty())
        appendFolded(text, "RRULE:" + dates.rule);
    if (dates.moreRules)
        for (const std::string& rule : *dates.moreRules)
            appendFolded(text, "RRULE:" + rule);
    // Kept properties first, kept components after them, as RFC 5545 orders a VEVENT.
    std::string components;
    int depth = 0;
    for (const std::string& line : details.keptLines) {
        std::string name = nameOf(line);
        if (name == "BEGIN")
            ++depth;
        appendFolded(depth > 0 ? components : text, line);
        if (name == "END")
            --depth;
    }
    return text + components + alarmText(details) + "END:VEVENT\r\n";
}

}  // namespace

Reading readCalendar(std::string_view text) {
    ical::quietErrors();
    Reading reading;
    std::vector<Block> blocks = blocksOf(unfold(text), reading.problems);
    Zones zones;
    for (const Block& block : blocks)
        if (block.kind == "VTIMEZONE")
            addZone(block, zones, reading.problems);
    std::vector<Read> reads;
    std::map<std::string, std::pair<int, int>> skipped;  // by kind: the first line, how many
    for (const Block& block : blocks) {
        if (block.kind != "VEVENT") {
            if (block.kind != "VTIMEZONE") {
                auto [kind, added] = skipped.try_emplace(block.kind, block.lines.front().number, 0);
                ++kind->second.second;
            }
            continue;
        }
        Problem problem;
        std::optional<Read> read = EventReader(block, zones).read(&problem);
        if (!read) {
            reading.problems.push_back(problem);
            continue;
        }
        if (read->uid.empty())
            read->uid = generatedUid(block);
        reading.notices.insert(reading.notices.end(), read->notices.begin(), read->notices.end());
        reads.push_back(std::move(*read));
    }
    for (const auto& [kind, where] : skipped)
        reading.notices.push_back(
            {where.first, "跳过 " + std::to_string(where.second) + " 个" + componentWords(kind)});
    // The events first, then the occurrences they moved.
    std::map<std::string, std::size_t> byUid;
    for (Read& read : reads) {
        if (read.recurrenceId)
            continue;
        if (byUid.count(read.uid)) {
            reading.problems.push_back({read.line, "UID 重复：" + read.uid});
            continue;
        }
        Event event;
        event.uid = read.uid;
        event.details = std::move(read.details);
        event.excluded = std::move(read.excluded);
        event.added = std::move(read.added);
        event.periods = std::move(read.periods);

        event.zones = std::move(read.zones);
        if (!read.ruleText.empty()) {
            std::string reason;
            std::optional<Recurrence> rule = readRule(read.ruleText, event.details, &reason);
            if (!rule) {
                reading.problems.push_back({read.ruleLine, reason});
                continue;
            }
            event.recurrence = std::move(*rule);
        }
        bool readable = true;
        for (auto& [line, text] : read.moreRules) {
            std::string reason;
            if (readable && !readRule(text, event.details, &reason)) {
                reading.problems.push_back({line, reason});
                readable = false;
            }
            event.moreRules.push_back(std::move(text));
        }
        if (!readable)
            continue;
        byUid[read.uid] = reading.events.size();
        reading.events.push_back(std::move(event));
    }
    for (Read& read : reads) {
        if (!read.recurrenceId)
            continue;
        auto master = byUid.find(read.uid);
        if (master != byUid.end()) {
            Event& event = reading.events[master->second];
            event.zones.merge(read.zones);
            // An all-day event's occurrences are days: a time names that day's, as it is written.
            if (event.details.allDay)
                *read.recurrenceId = DateTime{read.recurrenceId->day};
            // A rule of its own means nothing for one occurrence: kept as text, where a
            // second RRULE would otherwise take its place when it is read again.
            if (!read.ruleText.empty())
                read.details.keptLines.insert(read.details.keptLines.begin(), "RRULE:" + read.ruleText);
            event.moved.push_back({*read.recurrenceId, std::move(read.details), read.thisAndFuture});
        } else {
            // An occurrence without its event (an invitation to one date): an event of its own.
            Event event;
            event.uid = read.uid;
            event.details = std::move(read.details);
            event.details.keptLines.insert(event.details.keptLines.begin(), read.recurrenceIdLine);
            event.zones = std::move(read.zones);
            // Its rule too, kept as text: dropped, a second RRULE would take its place.
            if (!read.ruleText.empty())
                event.details.keptLines.insert(event.details.keptLines.begin() + 1, "RRULE:" + read.ruleText);
            byUid[read.uid] = reading.events.size();
            reading.events.push_back(std::move(event));
        }
    }
    auto byLine = [](const Problem& a, const Problem& b) { return a.line < b.line; };
    std::stable_sort(reading.problems.begin(), reading.problems.end(), byLine);
    std::stable_sort(reading.notices.begin(), reading.notices.end(), byLine);
    return reading;
}

std::vector<Problem> leftOut(const Reading& reading) {
    std::vector<Problem> all = reading.problems;
    all.insert(all.end(), reading.notices.begin(), reading.notices.end());
    std::stable_sort(all.begin(), all.end(), [](const Problem& a, const Problem& b) { return a.line < b.line; });
    return all;
}

namespace {

// The zones an event's times name, each once.
struct UsedZone {
    const Event* event = nullptr;  // the first to name it, whose definition is written
    int64_t firstDay = 0;          // the earliest day a time in it has
};

void addZonesOf(const Event& event, std::map<std::string, UsedZone>& used) {
    auto add = [&](const Details& details, const DateTime& t) {
        if (details.allDay || t.kind != DateTime::Kind::Zoned)
            return;
        auto [zone, added] = used.emplace(t.zone, UsedZone{&event, t.day});
        if (!added)
            zone->second.firstDay = std::min(zone->second.firstDay, t.day);
    };
    add(event.details, event.details.start);
    add(event.details, event.details.end);
    for (const DateTime& t : event.excluded)
        add(event.details, t);
    for (const DateTime& t : event.added)
        add(event.details, t);
    for (const Event::Period& period : event.periods) {
        add(event.details, period.start);
        add(event.details, period.end);
    }
    for (const MovedOccurrence& moved : event.moved) {
        add(event.details, moved.recurrenceId);
        add(moved.details, moved.details.start);
        add(moved.details, moved.details.end);
    }
}

// The VTIMEZONE of a zone: the file's own for one the system does not know, else the
// system's under the name the events use, from the year before the first time in it
// (earlier changes cannot apply to it).
std::string zoneText(const std::string& tzid, const Event& event, int64_t firstDay) {
    if (auto own = event.zones.find(tzid); own != event.zones.end()) {
        std::string out;
        for (const Line& line : unfold(own->second))
            appendFolded(out, line.text);
        return out;
    }
    // The same zone from the same year is written for many events (one file each): once.
    const int32_t fromYear = calendar_days::fromDayNumber(firstDay - 366).year;
    static std::mutex mutex;
    static std::map<std::pair<std::string, int32_t>, std::string> written;
    std::lock_guard lock(mutex);
    auto [text, added] = written.try_emplace({tzid, fromYear});
    if (!added)
        return text->second;
    const icaltimezone* zone = ical::systemKnows(tzid) ? ical::zoneNamed(tzid) : nullptr;
    if (!zone)
        return {};  // no one defines it: the TZID stays as it came
    ical::Component component(icalcomponent_new_clone(icaltimezone_get_component(const_cast<icaltimezone*>(zone))));
    if (!component)
        return {};
    icaltimetype from = ical::icalTimeOf({calendar_days::dayNumber(fromYear, 1, 1), 0, 0, DateTime::Kind::Utc}, false);
    icaltimezone_truncate_vtimezone(component.get(), from, icaltime_null_time(), 1);
    icalproperty* id = icalcomponent_get_first_property(component.get(), ICAL_TZID_PROPERTY);
    if (id)
        icalproperty_set_tzid(id, tzid.c_str());
    text->second = serialised(component.get());
    return text->second;
}

}  // namespace

std::string writeCalendar(const std::vector<Event>& events) {
    ical::quietErrors();
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Calendar//澄星万年历//ZH\r\n";
    std::map<std::string, UsedZone> zones;
    for (const Event& event : events)
        addZonesOf(event, zones);
    for (const auto& [tzid, used] : zones)
        text += zoneText(tzid, *used.event, used.firstDay);
    for (const Event& event : events) {
        text += eventText(event.uid, event.details,
                          {ruleTextOf(event.recurrence, event.details), &event.moreRules, &event.excluded,
                           &event.added, {}});
        for (const MovedOccurrence& moved : event.moved)
            text += eventText(event.uid, moved.details,
                              {{}, nullptr, nullptr, nullptr, moved.recurrenceId, moved.thisAndFuture,
                               event.details.allDay});
    }
    return text + "END:VCALENDAR\r\n";
}

}  // namespace agenda
