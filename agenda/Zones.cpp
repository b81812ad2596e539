// Instants of wall times: zoned ones through libical's zones, floating ones through the C
// library's local zone, which is the one the user sees.
#include "agenda/Zones.h"

#include "agenda/Times.h"
#include "engine/calendar_days.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <unistd.h>

namespace agenda {

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kEpochDay = calendar_days::dayNumber(1970, 1, 1);

// The wall time read as if it were UTC.
int64_t wallSeconds(const DateTime& t) { return (t.day - kEpochDay) * kDay + int64_t(t.minute) * 60 + t.second; }

DateTime fromWallSeconds(int64_t wall) {
    int64_t day = wall >= 0 ? wall / kDay : -((-wall + kDay - 1) / kDay);
    int64_t rest = wall - day * kDay;  // 0..86399
    return {kEpochDay + day, static_cast<int32_t>(rest / 60), static_cast<int32_t>(rest % 60)};
}

// The local zone's offset from UTC at an instant, in seconds.
int64_t offsetAt(int64_t instant) {
    const std::time_t t = static_cast<std::time_t>(instant);
    std::tm parts{};
    if (!::localtime_r(&t, &parts))
        return 0;
    return parts.tm_gmtoff;
}

int64_t localInstantOf(int64_t wall) {
    // The zone's offsets a day either side are the only ones that can apply (one change
    // at most in two days).
    const int64_t before = offsetAt(wall - kDay);
    const int64_t after = offsetAt(wall + kDay);
    std::optional<int64_t> best;
    for (int64_t offset : {before, after}) {
        const int64_t candidate = wall - offset;
        if (offsetAt(candidate) == offset && (!best || candidate < *best))
            best = candidate;
    }
    // None fits: a skipped time, read with the offset before the skip, lands after it.
    return best ? *best : wall - before;
}

// The offset from UTC of a libical zone at an instant, in seconds.
int64_t zoneOffsetAt(const icaltimezone* zone, int64_t instant) {
    icaltimetype utc = icaltime_from_timet_with_zone(static_cast<time_t>(instant), 0, icaltimezone_get_utc_timezone());
    int daylight = 0;
    return icaltimezone_get_utc_offset_of_utc_time(const_cast<icaltimezone*>(zone), &utc, &daylight);
}

// As localInstantOf, by the zone's own offsets.
int64_t zonedInstantOf(const icaltimezone* zone, int64_t wall) {
    const int64_t before = zoneOffsetAt(zone, wall - kDay);
    const int64_t after = zoneOffsetAt(zone, wall + kDay);
    std::optional<int64_t> best;
    for (int64_t offset : {before, after}) {
        const int64_t candidate = wall - offset;
        if (zoneOffsetAt(zone, candidate) == offset && (!best || candidate < *best))
            best = candidate;
    }
    return best ? *best : wall - before;
}

bool knownName(const std::string& name) { return !name.empty() && ical::systemKnows(name); }

// The zone name after ".../zoneinfo/" in a path.
std::string afterZoneinfo(const std::string& path) {
    std::size_t at = path.find("zoneinfo/");
    return at == std::string::npos ? std::string() : path.substr(at + 9);
}

}  // namespace

ZoneName::ZoneName(const std::string& name) {
    if (name.empty())
        return;
    static std::mutex mutex;
    static std::set<std::string> names;  // its nodes stay where they are
    std::lock_guard lock(mutex);
    name_ = &*names.insert(name).first;
}

const std::string& ZoneName::str() const {
    static const std::string none;
    return name_ ? *name_ : none;
}

int64_t instantOf(const DateTime& t) {
    const int64_t wall = wallSeconds(t);
    if (t.kind == DateTime::Kind::Utc)
        return wall;
    if (t.kind == DateTime::Kind::Zoned)
        if (const icaltimezone* zone = ical::zoneNamed(t.zone))
            return zonedInstantOf(zone, wall);
    return localInstantOf(wall);
}

DateTime localOf(int64_t instant) {
    const std::time_t t = static_cast<std::time_t>(instant);
    std::tm parts{};
    if (!::localtime_r(&t, &parts))
        return fromWallSeconds(instant);
    return {calendar_days::dayNumber(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
            parts.tm_hour * 60 + parts.tm_min, std::min(parts.tm_sec, 59)};
}

DateTime inZoneOf(int64_t instant, const DateTime& like) {
    DateTime t;
    if (like.kind == DateTime::Kind::Utc)
        t = fromWallSeconds(instant);
    else if (const icaltimezone* zone = like.kind == DateTime::Kind::Zoned ? ical::zoneNamed(like.zone) : nullptr)
        t = fromWallSeconds(instant + zoneOffsetAt(zone, instant));
    else
        t = localOf(instant);
    t.kind = like.kind;
    t.zone = like.zone;
    return t;
}

std::string localZoneName() {
    if (const char* tz = std::getenv("TZ")) {
        std::string name = *tz == ':' ? tz + 1 : tz;
        if (!name.empty() && name[0] == '/')
            name = afterZoneinfo(name);
        return knownName(name) ? name : std::string();
    }
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file && std::getline(file, name) && knownName(name))
        return name;
    char link[512];
    ssize_t size = ::readlink("/etc/localtime", link, sizeof link - 1);
    if (size <= 0)
        return {};
    name = afterZoneinfo(std::string(link, static_cast<std::size_t>(size)));
    return knownName(name) ? name : std::string();
}

}  // namespace agenda
