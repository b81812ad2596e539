// Conversions between day numbers and libical's times, and the zones TZIDs name.
#include "agenda/Times.h"

#include "engine/calendar_days.h"

#include <unicode/ucal.h>

#include <map>
#include <mutex>

namespace agenda::ical {

icaltimetype icalTimeOf(const DateTime& t, bool allDay) {
    calendar_days::Ymd ymd = calendar_days::fromDayNumber(t.day);
    icaltimetype time = icaltime_null_time();
    time.year = ymd.year;
    time.month = ymd.month;
    time.day = ymd.day;
    time.is_date = allDay ? 1 : 0;
    if (!allDay) {
        time.hour = t.minute / 60;
        time.minute = t.minute % 60;
        time.second = t.second;
        if (t.kind == DateTime::Kind::Utc)
            time.zone = icaltimezone_get_utc_timezone();
    }
    return time;
}

namespace {

// libical 3.0 writes no time after the year 3000 (it writes 00000000T000000 instead).
constexpr int kLastWrittenYear = 3000;

// libical's parser takes "20241345" or "00000000" as a time; such a time is no date.
bool isDate(const icaltimetype& t) {
    return t.year >= calendar_days::kFirstYear && t.year <= kLastWrittenYear && t.month >= 1 && t.month <= 12 &&
           t.day >= 1 && t.day <= calendar_days::daysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 &&
           t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 60;
}

// Zones by TZID, each looked up once: libical's built-in zones are read from the system's
// database on first use and live as long as the program. Names no zone has are remembered
// only up to a bound, as a hostile file may name any number of them.
struct ZoneTable {
    std::mutex mutex;
    std::map<std::string, const icaltimezone*> known;  // a null entry: looked up, not known
    std::map<std::string, Timezone> defined;           // from files
    std::size_t unknown = 0;
};

constexpr std::size_t kUnknownNamesKept = 1000;

ZoneTable& table() {
    static ZoneTable zones;
    return zones;
}

const icaltimezone* systemZone(const std::string& tzid) {
    if (tzid.empty())
        return nullptr;
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone(tzid.c_str()))
        return zone;
    if (tzid[0] == '/')
        return icaltimezone_get_builtin_timezone_from_tzid(tzid.c_str());
    return nullptr;
}

// The IANA name CLDR gives a Windows zone name ("China Standard Time": Asia/Shanghai).
std::string ianaOfWindows(const std::string& tzid) {
    if (tzid.size() > 100)
        return {};
    UChar windows[128];
    int32_t length = 0;
    for (unsigned char c : tzid) {
        if (c >= 0x80)
            return {};
        windows[length++] = c;
    }
    UChar iana[128];
    UErrorCode status = U_ZERO_ERROR;
    int32_t size = ucal_getTimeZoneIDForWindowsID(windows, length, nullptr, iana, 128, &status);
    if (U_FAILURE(status) || size <= 0 || size >= 128)
        return {};
    std::string name;
    for (int32_t i = 0; i < size; ++i)
        name += static_cast<char>(iana[i]);
    return name;
}

// The system's zone by this name, through the table; the caller holds its lock.
const icaltimezone* lookedUp(ZoneTable& zones, const std::string& tzid) {
    if (auto known = zones.known.find(tzid); known != zones.known.end())
        return known->second;
    const icaltimezone* zone = systemZone(tzid);
    if (zone || zones.unknown < kUnknownNamesKept) {
        zones.unknown += zone ? 0 : 1;
        zones.known.emplace(tzid, zone);
    }
    return zone;
}

}  // namespace

const icaltimezone* zoneNamed(const std::string& tzid) {
    ZoneTable& zones = table();
    std::lock_guard lock(zones.mutex);
    if (const icaltimezone* zone = lookedUp(zones, tzid))
        return zone;
    if (auto defined = zones.defined.find(tzid); defined != zones.defined.end())
        return defined->second.get();
    std::string iana = ianaOfWindows(tzid);
    return iana.empty() ? nullptr : systemZone(iana);
}

bool systemKnows(const std::string& tzid) {
    ZoneTable& zones = table();
    std::lock_guard lock(zones.mutex);
    return lookedUp(zones, tzid) != nullptr;
}

std::string ianaNameOf(const std::string& tzid) {
    if (tzid.empty() || (tzid[0] != '/' && systemKnows(tzid)))
        return {};
    if (tzid[0] != '/') {
        std::string iana = ianaOfWindows(tzid);
        return !iana.empty() && systemKnows(iana) ? iana : std::string();
    }
    const icaltimezone* zone = systemZone(tzid);
    const char* location = zone ? icaltimezone_get_location(const_cast<icaltimezone*>(zone)) : nullptr;
    return location && systemKnows(location) ? location : std::string();
}

bool registerZone(const std::string& tzid, const std::string& text) {
    Component component(icalparser_parse_string(text.c_str()));
    if (!component || icalcomponent_isa(component.get()) != ICAL_VTIMEZONE_COMPONENT)
        return false;
    Timezone zone(icaltimezone_new());
    if (!zone || !icaltimezone_set_component(zone.get(), component.get()))
        return false;
    component.release();  // the zone owns it now
    ZoneTable& zones = table();
    std::lock_guard lock(zones.mutex);
    zones.defined[tzid] = std::move(zone);
    return true;
}

std::optional<DateTime> dateTimeOf(icaltimetype t, const char* tzid) {
    if (!isDate(t))
        return std::nullopt;
    DateTime time{calendar_days::dayNumber(t.year, t.month, t.day), t.is_date ? 0 : t.hour * 60 + t.minute,
                  t.is_date ? 0 : std::min(t.second, 59)};
    if (t.is_date)
        return time;
    if (icaltime_is_utc(t)) {
        time.kind = DateTime::Kind::Utc;
    } else if (tzid && *tzid) {
        time.kind = DateTime::Kind::Zoned;
        time.zone = tzid;
    }
    return time;
}

}  // namespace agenda::ical
