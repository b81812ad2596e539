#include "agenda/store/ReadBack.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace agenda {

namespace {

// Whether the line's property name is `name` (upper case), as the writer reads names.
bool hasName(const std::string& line, const char* name) {
    const std::size_t n = std::char_traits<char>::length(name);
    return line.size() > n && (line[n] == ':' || line[n] == ';') &&
           std::equal(name, name + n, line.begin(),
                      [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); });
}

// The kept lines as the writer orders them: the properties (but the DTSTAMP it may add)
// in their order, then the components, each whole, in an order of their own (a VEVENT's
// components have no order; the writer puts the reminder's alarm last).
std::vector<std::string> keptAsWritten(const Details& details) {
    std::vector<std::string> properties;
    std::vector<std::vector<std::string>> components;
    int depth = 0;
    for (const std::string& line : details.keptLines) {
        if (hasName(line, "BEGIN") && depth++ == 0)
            components.emplace_back();
        if (depth > 0)
            components.back().push_back(line);
        else if (!hasName(line, "DTSTAMP"))
            properties.push_back(line);
        if (hasName(line, "END") && depth > 0)
            --depth;
    }
    std::sort(components.begin(), components.end());
    for (const std::vector<std::string>& component : components)
        properties.insert(properties.end(), component.begin(), component.end());
    return properties;
}

std::string differenceOf(const Details& a, const Details& b) {
    if (a.title != b.title)
        return "标题";
    if (a.allDay != b.allDay || a.start != b.start || a.end != b.end)
        return "时间";
    if (a.notes != b.notes)
        return "备注";
    if (a.reminder != b.reminder)
        return "提醒";
    if (keptAsWritten(a) != keptAsWritten(b))
        return "其他内容";
    return {};
}

}  // namespace

std::string differenceOnceWritten(const Event& meant, const Event& read) {
    if (meant.uid != read.uid)
        return "UID";
    if (std::string d = differenceOf(meant.details, read.details); !d.empty())
        return d;
    Recurrence a = meant.recurrence, b = read.recurrence;
    a.text.clear();
    b.text.clear();
    if (a != b)
        return "重复规则";
    if (meant.excluded != read.excluded || meant.added != read.added)
        return "排除或附加的日期";
    if (meant.moved.size() != read.moved.size())
        return "改动过的单次日程";
    for (std::size_t i = 0; i < meant.moved.size(); ++i) {
        if (meant.moved[i].recurrenceId != read.moved[i].recurrenceId)
            return "改动过的单次日程";
        if (std::string d = differenceOf(meant.moved[i].details, read.moved[i].details); !d.empty())
            return "改动过的单次日程的" + d;
    }
    return {};
}

}  // namespace agenda
