// Lunar rules to and from explicit dates.
#include "agenda/PortableForm.h"

#include "agenda/LunarRule.h"
#include "agenda/RuleText.h"
#include "engine/calendar_days.h"

#include <algorithm>

namespace agenda {
namespace {

// The property name of a content line: up to the first ';' or ':'.
std::string nameOf(const std::string& line) {
    std::size_t end = line.find_first_of(";:");
    std::string name = line.substr(0, end);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return name;
}

// The value of a content line: after the first ':' outside a quoted parameter.
std::string valueOf(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return line.substr(i + 1);
    }
    return {};
}

void removeKept(agenda::Details& details, const std::string& name) {
    std::erase_if(details.keptLines, [&](const std::string& line) { return nameOf(line) == name; });
}

bool isLunar(const agenda::Recurrence& rule) {
    return rule.kind == agenda::Recurrence::Kind::LunarYearly ||
           rule.kind == agenda::Recurrence::Kind::LunarMonthly;
}

// The starts the rule gives after the first, less the excluded ones, in order.
std::vector<agenda::DateTime> laterStarts(const agenda::Recurrence& rule,
                                          const agenda::Event& event) {
    const agenda::DateTime& start = event.details.start;
    std::vector<agenda::DateTime> starts;
    for (const agenda::LunarStart& s : agenda::lunarStarts(
             rule, start.day, start.minute, start.day + 1, calendar_days::kLastDay)) {
        agenda::DateTime at = start; // the start's clock and zone
        at.day = s.day;
        if (std::find(event.excluded.begin(), event.excluded.end(), at) == event.excluded.end())
            starts.push_back(at);
    }
    return starts;
}

// The server's dates say what the rule says, less some of its occurrences excluded (what
// phones write when one year is deleted, the RDATE left beside an EXDATE, or the RDATE
// taken out with it): every RDATE is one of the rule's, and every one of the rule's that
// is missing is excluded (an EXDATE on a day the rule never gives excludes nothing). A
// date moved, added, or dropped without an EXDATE is an edit.
bool datesAreTheRules(const agenda::Recurrence& rule, const agenda::Event& event) {
    agenda::Event unexcluded = event;
    unexcluded.excluded.clear();
    std::vector<agenda::DateTime> rules = laterStarts(rule, unexcluded);
    std::vector<agenda::DateTime> added = event.added;
    std::sort(added.begin(), added.end());
    added.erase(std::unique(added.begin(), added.end()), added.end());
    std::vector<agenda::DateTime> excluded = event.excluded;
    std::sort(excluded.begin(), excluded.end());
    auto isExcluded = [&](const agenda::DateTime& at) {
        return std::binary_search(excluded.begin(), excluded.end(), at);
    };
    std::size_t next = 0;
    for (const agenda::DateTime& at : rules) {
        if (next < added.size() && added[next] == at)
            ++next;
        else if (!isExcluded(at))
            return false;
    }
    return next == added.size();
}

} // namespace

std::string escapeText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == ';' || c == ',')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

std::string unescapeText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string keptValue(const agenda::Details& details, const std::string& name) {
    for (const std::string& line : details.keptLines)
        if (nameOf(line) == name)
            return valueOf(line);
    return {};
}

agenda::Event toPortableForm(const agenda::Event& event, bool rscale) {
    if (rscale || !isLunar(event.recurrence))
        return event;
    agenda::Event out = event;
    // The first occurrence is the event's start: lunar rules count DTSTART as one.
    out.added = laterStarts(event.recurrence, event);
    out.recurrence = {};
    removeKept(out.details, kLunarRuleProperty);
    removeKept(out.details, kLunarEditedProperty);
    out.details.keptLines.push_back(
        std::string(kLunarRuleProperty) + ":" +
        escapeText(agenda::ruleTextOf(event.recurrence, event.details)));
    return out;
}

agenda::Event fromPortableForm(const agenda::Event& event) {
    std::string text = unescapeText(keptValue(event.details, kLunarRuleProperty));
    if (text.empty() || event.recurrence.kind != agenda::Recurrence::Kind::None)
        return event;
    agenda::Event out = event;
    std::string problem;
    std::optional<agenda::Recurrence> rule = agenda::readRule(text, event.details, &problem);
    if (rule && isLunar(*rule) && datesAreTheRules(*rule, event)) {
        out.recurrence = *rule;
        out.added.clear();
        removeKept(out.details, kLunarRuleProperty);
        removeKept(out.details, kLunarEditedProperty);
    } else if (keptValue(event.details, kLunarEditedProperty).empty()) {
        out.details.keptLines.push_back(std::string(kLunarEditedProperty) + ":TRUE");
    }
    return out;
}

} // namespace agenda
