// Times kept in the zone they were written in, rules run on their own zone's clock and
// shown on the viewer's, and expansions bounded whatever a file's rule says.
#include "agenda/Expansion.h"
#include "agenda/Ical.h"
#include "agenda/Zones.h"
#include "agenda_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace agenda;
using namespace agenda_test;

namespace {

// Beijing time unless a test says otherwise.
const bool kBeijingTime = [] {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    return true;
}();

// The viewer's zone for one scope.
struct Viewer {
    explicit Viewer(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~Viewer() {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
};

std::string calendarOf(const std::string& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

std::string eventOf(const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:e\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:s\r\n" + lines + "END:VEVENT\r\n";
}

std::string clockText(const DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d:%02d", isoOf(t.day).c_str(), t.minute / 60, t.minute % 60);
    return text;
}

std::vector<std::string> shownStarts(const Event& event, int64_t first, int64_t last) {
    std::vector<std::string> starts;
    for (const Occurrence& o : occurrences(event, first, last))
        starts.push_back(clockText(o.start));
    return starts;
}

Event onlyEvent(const std::string& text) {
    Reading reading = readCalendar(text);
    EXPECT_TRUE(reading.problems.empty()) << reading.problems.front().line << " " << reading.problems.front().reason;
    EXPECT_EQ(reading.events.size(), 1u);
    return reading.events.empty() ? Event{} : reading.events.front();
}

// A zone no system knows, as a file defines it (a fixed +05:30).
const char* kOfficeZone = "BEGIN:VTIMEZONE\r\n"
                          "TZID:Head Office\r\n"
                          "BEGIN:STANDARD\r\n"
                          "DTSTART:19700101T000000\r\n"
                          "TZOFFSETFROM:+0530\r\n"
                          "TZOFFSETTO:+0530\r\n"
                          "TZNAME:HO\r\n"
                          "END:STANDARD\r\n"
                          "END:VTIMEZONE\r\n";

}  // namespace

// Each time is written as it was read: its TZID (with a VTIMEZONE for every zone used),
// UTC as UTC, floating as floating, a date as a date, its seconds; a zone the system does
// not know keeps the file's own definition, line for line.
TEST(Zones, TimesAreWrittenInTheFormTheyWereRead) {
    struct Case {
        const char* lines;
        const char* written;  // what the output must hold
    } cases[] = {
        {"DTSTART;TZID=Europe/Berlin:20240115T100000\r\nDTEND;TZID=Europe/Berlin:20240115T110030\r\n",
         "DTSTART;TZID=Europe/Berlin:20240115T100000\r\nDTEND;TZID=Europe/Berlin:20240115T110030\r\n"},
        {"DTSTART:20240107T233000Z\r\nDTEND:20240108T003015Z\r\nRRULE:FREQ=WEEKLY;UNTIL=20240310T233000Z\r\n",
         "DTSTART:20240107T233000Z\r\nDTEND:20240108T003015Z\r\n"},
        {"DTSTART:20240301T093015\r\nDTEND:20240301T103000\r\n", "DTSTART:20240301T093015\r\nDTEND:20240301T103000\r\n"},
        {"DTSTART;VALUE=DATE:20240404\r\nDTEND;VALUE=DATE:20240405\r\n",
         "DTSTART;VALUE=DATE:20240404\r\nDTEND;VALUE=DATE:20240405\r\n"},
        {"DTSTART;TZID=America/New_York:20240304T200000\r\nDTEND;TZID=America/New_York:20240304T210000\r\n"
         "RRULE:FREQ=WEEKLY\r\nEXDATE:20240319T000000Z\r\nEXDATE;TZID=America/New_York:20240325T200000\r\n",
         "EXDATE:20240319T000000Z\r\nEXDATE;TZID=America/New_York:20240325T200000\r\n"},
        {"DTSTART;TZID=Head Office:20240601T090000\r\nDTEND;TZID=Head Office:20240601T100000\r\n",
         "DTSTART;TZID=Head Office:20240601T090000\r\n"},
        {"DTSTART;TZID=Europe/Berlin:20191015T161500\r\nDURATION:PT1H30M\r\n", "DURATION:PT1H30M\r\n"},
    };
    for (const Case& c : cases) {
        Event event = onlyEvent(calendarOf(std::string(kOfficeZone) + eventOf(c.lines)));
        std::string written = writeCalendar({event});
        EXPECT_NE(written.find(c.written), std::string::npos) << c.lines << "\n" << written;
        if (event.details.start.kind == DateTime::Kind::Zoned) {
            std::string zone = "BEGIN:VTIMEZONE\r\nTZID:" + event.details.start.zone.str() + "\r\n";
            EXPECT_NE(written.find(zone), std::string::npos) << written;
        } else {
            EXPECT_EQ(written.find("BEGIN:VTIMEZONE"), std::string::npos) << written;
        }
        Reading again = readCalendar(written);
        ASSERT_EQ(again.events.size(), 1u) << written;
        EXPECT_TRUE(again.problems.empty()) << written;
        EXPECT_EQ(again.events.front(), event) << written;
    }
    // A DURATION stays a DURATION, with no DTEND beside it.
    EXPECT_EQ(writeCalendar({onlyEvent(calendarOf(eventOf(cases[6].lines)))}).find("DTEND"), std::string::npos);
    Event office = onlyEvent(calendarOf(std::string(kOfficeZone) + eventOf(cases[5].lines)));
    EXPECT_NE(writeCalendar({office}).find(kOfficeZone), std::string::npos);
    // 09:00 at +05:30 is 03:30 UTC, 11:30 in Beijing.
    EXPECT_EQ(shownStarts(office, day(2024, 6, 1), day(2024, 6, 1)), (std::vector<std::string>{"2024-06-01 11:30"}));
}

// Windows zone names, as Outlook's invitations send them without a VTIMEZONE, are the
// IANA zones CLDR maps them to; a Windows name the file defines itself keeps its definition.
TEST(Zones, WindowsZoneNamesAreTheirIanaZones) {
    struct Case {
        const char* tzid;
        const char* kept;
        const char* shown;  // 2024-07-01 09:00 there, in Beijing time
    } cases[] = {
        {"W. Europe Standard Time", "Europe/Berlin", "2024-07-01 15:00"},
        {"China Standard Time", "Asia/Shanghai", "2024-07-01 09:00"},
        {"Eastern Standard Time", "America/New_York", "2024-07-01 21:00"},
        {"Tokyo Standard Time", "Asia/Tokyo", "2024-07-01 08:00"},
    };
    for (const Case& c : cases) {
        Event event = onlyEvent(calendarOf(eventOf(std::string("DTSTART;TZID=") + c.tzid + ":20240701T090000\r\n")));
        EXPECT_EQ(event.details.start.zone, c.kept) << c.tzid;
        EXPECT_EQ(shownStarts(event, day(2024, 7, 1), day(2024, 7, 1)), (std::vector<std::string>{c.shown}))
            << c.tzid;
    }    // Exchange's own definition of "GMT Standard Time": kept, with the name, as written.
    Reading outlook = readCalendar(readText(CALENDAR_TEST_DATA "/interop/icalendar/alarm_outlook_in_future.ics"));
    ASSERT_EQ(outlook.events.size(), 3u);
    const Event& meeting = outlook.events[2];
    EXPECT_EQ(meeting.details.start.zone, "GMT Standard Time");
    EXPECT_EQ(shownStarts(meeting, day(2024, 10, 4), day(2024, 10, 5)),
              (std::vector<std::string>{"2024-10-05 01:30"}));  // 18:30 BST
    std::string written = writeCalendar({meeting});
    EXPECT_NE(written.find("BEGIN:VTIMEZONE\r\nTZID:GMT Standard Time\r\nBEGIN:STANDARD\r\nDTSTART:16010101T020000\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("DTSTART;TZID=GMT Standard Time:20241004T183000\r\n"), std::string::npos) << written;
}

// The rule runs on its own zone's clock (RFC 5545 3.3.10): BYDAY and summer time are the
// zone's, whatever the viewer's zone. Expected values from python-dateutil's rrule.
TEST(Zones, RulesRunOnTheirOwnZonesClock) {
    struct Case {
        const char* name;
        const char* viewer;
        const char* lines;
        int64_t first, last;
        std::vector<std::string> shown;
    } cases[] = {
        {"Berlin 10:00 on the third Monday, after Berlin's change", "Asia/Shanghai",
         "DTSTART;TZID=Europe/Berlin:20240115T100000\r\nRRULE:FREQ=MONTHLY;BYDAY=3MO;COUNT=6\r\n", day(2024, 1, 1),
         day(2024, 6, 30),
         {"2024-01-15 17:00", "2024-02-19 17:00", "2024-03-18 17:00", "2024-04-15 16:00", "2024-05-20 16:00",
          "2024-06-17 16:00"}},
        {"New York Monday and Wednesday evenings are Beijing's Tuesday and Thursday", "Asia/Shanghai",
         "DTSTART;TZID=America/New_York:20240101T200000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n", day(2024, 1, 1),
         day(2024, 1, 6), {"2024-01-02 09:00", "2024-01-04 09:00"}},
        {"the same after New York's change", "Asia/Shanghai",
         "DTSTART;TZID=America/New_York:20240101T200000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n", day(2024, 3, 11),
         day(2024, 3, 16), {"2024-03-12 08:00", "2024-03-14 08:00"}},
        {"a Sunday 23:30 UTC is a Beijing Monday", "Asia/Shanghai",
         "DTSTART:20240107T233000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=SU\r\n", day(2024, 1, 1), day(2024, 1, 16),
         {"2024-01-08 07:30", "2024-01-15 07:30"}},
        {"a UTC UNTIL keeps the last Friday it names", "Asia/Shanghai",
         "DTSTART;TZID=Asia/Shanghai:20240105T090000\r\nRRULE:FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1;UNTIL=20240531T010000Z\r\n",
         day(2024, 1, 1), day(2024, 12, 31),
         {"2024-01-26 09:00", "2024-02-23 09:00", "2024-03-29 09:00", "2024-04-26 09:00", "2024-05-31 09:00"}},
        {"a UTC UNTIL on a rule by day arithmetic", "Asia/Shanghai",
         "DTSTART;TZID=Asia/Shanghai:20240101T090000\r\nRRULE:FREQ=DAILY;UNTIL=20240103T010000Z\r\n",
         day(2024, 1, 1), day(2024, 1, 31), {"2024-01-01 09:00", "2024-01-02 09:00", "2024-01-03 09:00"}},
        {"a weekly New York evening keeps 20:00 New York across the spring change", "UTC",
         "DTSTART;TZID=America/New_York:20240304T200000\r\nRRULE:FREQ=WEEKLY\r\n", day(2024, 3, 1), day(2024, 3, 19),
         {"2024-03-05 01:00", "2024-03-12 00:00", "2024-03-19 00:00"}},
        {"and across the autumn change", "UTC",
         "DTSTART;TZID=America/New_York:20240304T200000\r\nRRULE:FREQ=WEEKLY\r\n", day(2024, 10, 28),
         day(2024, 11, 12), {"2024-10-29 00:00", "2024-11-05 01:00", "2024-11-12 01:00"}},
        {"seen in New York it is always 20:00", "America/New_York",
         "DTSTART;TZID=America/New_York:20240304T200000\r\nRRULE:FREQ=WEEKLY\r\n", day(2024, 3, 4), day(2024, 3, 11),
         {"2024-03-04 20:00", "2024-03-11 20:00"}},
        {"a floating time is the viewer's", "America/New_York",
         "DTSTART:20240304T200000\r\nRRULE:FREQ=WEEKLY\r\n", day(2024, 3, 4), day(2024, 3, 11),
         {"2024-03-04 20:00", "2024-03-11 20:00"}},
    };
    for (const Case& c : cases) {
        Event event = onlyEvent(calendarOf(eventOf(c.lines)));
        Viewer viewer(c.viewer);
        EXPECT_EQ(shownStarts(event, c.first, c.last), c.shown) << c.name;
    }
}

// EXDATE and RECURRENCE-ID name the occurrence by its instant, in whatever zone they are
// written: after New York's change the 10:00 EDT meeting is 14:00 UTC.
TEST(Zones, ExceptionsMatchTheOccurrenceTheyNameWhateverTheirZone) {
    const std::string lines = "DTSTART;TZID=America/New_York:20240304T100000\r\n"
                              "DTEND;TZID=America/New_York:20240304T110000\r\n"
                              "RRULE:FREQ=WEEKLY;COUNT=5\r\n"
                              "EXDATE:20240318T140000Z\r\n"
                              "EXDATE;TZID=Asia/Shanghai:20240325T220000\r\n";
    const std::string moved = "BEGIN:VEVENT\r\nUID:e\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:moved\r\n"
                              "RECURRENCE-ID:20240311T140000Z\r\n"
                              "DTSTART;TZID=America/New_York:20240312T090000\r\n"
                              "DTEND;TZID=America/New_York:20240312T100000\r\nEND:VEVENT\r\n";
    Event event = onlyEvent(calendarOf(eventOf(lines) + moved));
    ASSERT_EQ(event.moved.size(), 1u);
    std::vector<Occurrence> found = occurrences(event, day(2024, 3, 1), day(2024, 4, 30));
    std::vector<std::string> shown;
    for (const Occurrence& o : found)
        shown.push_back(clockText(o.start) + (o.details == &event.details ? "" : " moved"));
    // EST 10:00 is 23:00 in Beijing, EDT 10:00 22:00; the 18th and 25th are excluded.
    EXPECT_EQ(shown, (std::vector<std::string>{"2024-03-04 23:00", "2024-03-12 21:00 moved", "2024-04-01 22:00"}));
}

// A meeting written on a machine in Beijing is at the same instant read on machines in
// UTC and in New York.
TEST(Zones, AnExportedMeetingIsAtTheSameInstantEverywhere) {
    std::string written = writeCalendar({onlyEvent(calendarOf(
        eventOf("DTSTART;TZID=Asia/Shanghai:20240610T093000\r\nDTEND;TZID=Asia/Shanghai:20240610T103000\r\n")))});
    struct Case {
        const char* viewer;
        const char* shown;
    } cases[] = {{"UTC", "2024-06-10 01:30"}, {"America/New_York", "2024-06-09 21:30"}, {"Asia/Shanghai", "2024-06-10 09:30"}};
    for (const Case& c : cases) {
        Viewer viewer(c.viewer);
        Event read = onlyEvent(written);
        EXPECT_EQ(shownStarts(read, day(2024, 6, 9), day(2024, 6, 10)), (std::vector<std::string>{c.shown})) << c.viewer;
    }
}

// Rules from hostile files cost at most kMaxRuleSteps steps a month however long ago they
// start: a rule under a day goes straight to the range (with its COUNT, when nothing but
// its period says where its occurrences fall); one that can only be counted from its
// start is refused when read, with its line.
TEST(Zones, RulesUnderADayCostAsLittleFromLongAgoAsFromToday) {
    struct Case {
        const char* name;
        const char* rule;
        std::size_t occurrences;  // in January 2027, UTC
        const char* first;        // the first one's start
    } cases[] = {
        {"every second, two billion times", "FREQ=SECONDLY;COUNT=2000000000", std::size_t(kMaxRuleSteps),
         "2027-01-01 00:00:00"},
        {"every minute, two billion times", "FREQ=MINUTELY;COUNT=2000000000", 31 * 1440, "2027-01-01 00:00:00"},
        {"every second, no end", "FREQ=SECONDLY", std::size_t(kMaxRuleSteps), "2027-01-01 00:00:00"},
        // 499,656 hours from 1970 to 2027, 3 past a multiple of 7: the phase is kept.
        {"every seventh hour, on the hour and the half", "FREQ=HOURLY;INTERVAL=7;BYMINUTE=0,30",
         (31 * 24 - 4) / 7 * 2 + 2, "2027-01-01 04:00:00"},
        {"every hour, ended before the range", "FREQ=HOURLY;COUNT=1000", 0, ""},
    };
    Viewer viewer("UTC");
    for (const Case& c : cases) {
        Event event = onlyEvent(calendarOf(eventOf(std::string("DTSTART:19700101T000000Z\r\nRRULE:") + c.rule + "\r\n")));
        int64_t steps = 0;
        std::vector<Occurrence> found = occurrences(event, day(2027, 1, 1), day(2027, 1, 31), &steps);
        EXPECT_LE(steps, kMaxRuleSteps) << c.name;
        EXPECT_EQ(found.size(), c.occurrences) << c.name;
        if (found.empty())
            continue;
        char first[32];
        std::snprintf(first, sizeof first, "%s %02d:%02d:%02d", isoOf(found.front().start.day).c_str(),
                      found.front().start.minute / 60, found.front().start.minute % 60, found.front().start.second);
        EXPECT_EQ(std::string(first), c.first) << c.name;
    }
    // BY parts under a day with a COUNT that can only be counted from 1970: refused.
    Reading refused = readCalendar(calendarOf(eventOf(
        "DTSTART:19700101T000000Z\r\nRRULE:FREQ=HOURLY;BYMINUTE=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,"
        "21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,"
        "57,58,59;COUNT=1000000000\r\n")));
    EXPECT_TRUE(refused.events.empty());
    ASSERT_EQ(refused.problems.size(), 1u);
    EXPECT_EQ(refused.problems.front().line, 9);
    // The same with a COUNT that ends soon is expanded.
    Event counted = onlyEvent(calendarOf(eventOf("DTSTART:20270101T000000Z\r\nRRULE:FREQ=HOURLY;BYMINUTE=0,30;COUNT=10\r\n")));
    EXPECT_EQ(occurrences(counted, day(2027, 1, 1), day(2027, 1, 31)).size(), 10u);
}

// A VTIMEZONE whose observance changes more often than daily (libical's expansion of it
// never ends) is refused with its line; its times are shown as floating ones.
TEST(Zones, AZoneChangingWithinADayIsRefusedBeforeItIsExpanded) {
    Reading reading = readCalendar(calendarOf("BEGIN:VTIMEZONE\r\nTZID:Hostile\r\nBEGIN:STANDARD\r\n"
                                              "DTSTART:19700101T000000\r\nRRULE:FREQ=SECONDLY\r\n"
                                              "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\n"
                                              "END:VTIMEZONE\r\n" +
                                              eventOf("DTSTART;TZID=Hostile:20270104T090000\r\n")));
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_EQ(reading.problems.front().line, 4);
    EXPECT_NE(reading.problems.front().reason.find("Hostile"), std::string::npos);
    ASSERT_EQ(reading.events.size(), 1u);
    EXPECT_EQ(shownStarts(reading.events.front(), day(2027, 1, 4), day(2027, 1, 4)),
              (std::vector<std::string>{"2027-01-04 09:00"}));
    // python icalendar's test of the same (its observance changes every second).
    Reading theirs = readCalendar(readText(CALENDAR_TEST_DATA "/interop/icalendar/pr_2047_vtimezone_secondly_rrule_ical.ics"));
    ASSERT_FALSE(theirs.problems.empty());
    EXPECT_EQ(theirs.problems.front().line, 2);
}

// RANGE=THISANDFUTURE: a change to one occurrence holds for every later one (its shift of
// the start, its details) and is written back with its RANGE. Checked by hand: python's
// recurring_ical_events applies it to the one occurrence only.
TEST(Zones, AChangeToThisAndLaterOccurrencesHoldsForTheLaterOnes) {
    const std::string series = eventOf("DTSTART;TZID=America/New_York:20240304T100000\r\n"
                                       "DTEND;TZID=America/New_York:20240304T110000\r\nRRULE:FREQ=WEEKLY;COUNT=6\r\n");
    const std::string change = "BEGIN:VEVENT\r\nUID:e\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:later\r\n"
                               "RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=America/New_York:20240318T100000\r\n"
                               "DTSTART;TZID=America/New_York:20240318T113000\r\n"
                               "DTEND;TZID=America/New_York:20240318T130000\r\nEND:VEVENT\r\n";
    Event event = onlyEvent(calendarOf(series + change));
    ASSERT_EQ(event.moved.size(), 1u);
    EXPECT_TRUE(event.moved.front().thisAndFuture);
    Viewer viewer("America/New_York");
    std::vector<std::string> shown;
    for (const Occurrence& o : occurrences(event, day(2024, 3, 1), day(2024, 4, 30)))
        shown.push_back(clockText(o.start) + "-" + clockText(o.end).substr(11) + " " + o.details->title);
    EXPECT_EQ(shown, (std::vector<std::string>{"2024-03-04 10:00-11:00 s", "2024-03-11 10:00-11:00 s",
                                               "2024-03-18 11:30-13:00 later", "2024-03-25 11:30-13:00 later",
                                               "2024-04-01 11:30-13:00 later", "2024-04-08 11:30-13:00 later"}));
    std::string written = writeCalendar({event});
    EXPECT_NE(written.find("RANGE=THISANDFUTURE"), std::string::npos) << written;
    EXPECT_EQ(readCalendar(written).events.at(0), event);
}

// RDATE;VALUE=PERIOD: each period is an occurrence with its own end (an end or a
// duration), in the zone it names.
TEST(Zones, AddedPeriodsOccurWithTheirOwnEnds) {
    Event event = onlyEvent(calendarOf(eventOf(
        "DTSTART;TZID=Europe/Berlin:20240105T090000\r\nDTEND;TZID=Europe/Berlin:20240105T100000\r\n"
        "RDATE;VALUE=PERIOD;TZID=Europe/Berlin:20240110T140000/20240110T173000,20240712T080000/PT2H\r\n"
        "RDATE;VALUE=PERIOD:20240120T010000Z/PT30M\r\n")));
    std::vector<std::string> shown;
    for (const Occurrence& o : occurrences(event, day(2024, 1, 1), day(2024, 12, 31)))
        shown.push_back(clockText(o.start) + "-" + clockText(o.end).substr(11));
    EXPECT_EQ(shown, (std::vector<std::string>{"2024-01-05 16:00-17:00", "2024-01-10 21:00-00:30",
                                               "2024-01-20 09:00-09:30", "2024-07-12 14:00-16:00"}));
}

// Several RRULEs (Fastmail's export, from recurring_ical_events' tests, which cannot expand
// it): the occurrences of both, each rule counting from the start; 10:00 London is 18:00
// in Beijing until London's change on 26 March, 17:00 after.
TEST(Zones, EveryRuleOfAnEventGivesItsOccurrences) {
    Reading reading = readCalendar(readText(CALENDAR_TEST_DATA "/interop/recurring-ical-events/multiple-rrule.ics"));
    ASSERT_EQ(reading.events.size(), 1u);
    std::vector<std::string> shown = shownStarts(reading.events.front(), day(2023, 1, 1), day(2023, 12, 31));
    ASSERT_EQ(shown.size(), 22u);  // 20 Thursdays and two second Mondays after the start
    EXPECT_EQ(shown.front(), "2023-01-12 18:00");
    EXPECT_EQ(shown[5], "2023-02-13 18:00");
    EXPECT_EQ(shown[10], "2023-03-13 18:00");
    EXPECT_EQ(shown[13], "2023-03-30 17:00");
    EXPECT_EQ(shown.back(), "2023-05-25 17:00");
    std::string written = writeCalendar(reading.events);
    EXPECT_NE(written.find("RRULE:FREQ=WEEKLY;BYDAY=TH;COUNT=20\r\nRRULE:FREQ=MONTHLY;BYDAY=2MO;COUNT=2\r\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(readCalendar(written).events, reading.events);
}

// The viewer's zone by the name new events are written with: TZ as the C library reads it
// (a name, ":name", a path into the database); a rule of offsets (POSIX "CST-8") has no name.
TEST(Zones, TheViewersZoneIsNamedAsTheDatabaseNamesIt) {
    struct Case {
        const char* tz;
        const char* name;
    } cases[] = {
        {"Asia/Shanghai", "Asia/Shanghai"},
        {":Europe/Berlin", "Europe/Berlin"},
        {"/usr/share/zoneinfo/America/New_York", "America/New_York"},
        {"CST-8", ""},
        {"No/Such_Zone", ""},
    };
    for (const Case& c : cases) {
        Viewer viewer(c.tz);
        EXPECT_EQ(localZoneName(), c.name) << c.tz;
    }
}
