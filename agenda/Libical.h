// Owning handles over libical's C objects, so every path out of a reader or writer frees
// what it made. Private to the agenda library.
#pragma once

#include <libical/ical.h>

#include <memory>
#include <string>

namespace agenda::ical {

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
struct PropertyFree {
    void operator()(icalproperty* p) const { icalproperty_free(p); }
};
struct TimezoneFree {
    void operator()(icaltimezone* z) const { icaltimezone_free(z, 1); }
};
struct RecurIteratorFree {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

using Component = std::unique_ptr<icalcomponent, ComponentFree>;
using Property = std::unique_ptr<icalproperty, PropertyFree>;
using Timezone = std::unique_ptr<icaltimezone, TimezoneFree>;
using RecurIterator = std::unique_ptr<icalrecur_iterator, RecurIteratorFree>;

// A parsed RRULE value; its RSCALE name is allocated by libical's parser.
class ParsedRule {
public:
    explicit ParsedRule(const char* text) : value(icalrecurrencetype_from_string(text)) {}
    ~ParsedRule() { icalmemory_free_buffer(value.rscale); }
    ParsedRule(const ParsedRule&) = delete;
    ParsedRule& operator=(const ParsedRule&) = delete;

    icalrecurrencetype value;
};

// Takes a string libical allocated for the caller (the *_r functions).
inline std::string takeString(char* text) {
    std::string s = text ? text : "";
    icalmemory_free_buffer(text);
    return s;
}

// libical reports errors through icalerrno; it must never abort the program on one.
inline void quietErrors() {
    static const bool once = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)once;
}

}  // namespace agenda::ical
