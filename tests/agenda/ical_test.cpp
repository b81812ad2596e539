#include "agenda/Expansion.h"
#include "agenda/Ical.h"
#include "agenda_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace agenda;
using namespace agenda_test;
using lunar_calendar::Skip;

namespace {

// Local times in these tests are Beijing time, whatever the machine's zone.
const bool kBeijingTime = [] {
    // This runs while the file's globals are initialized, before main starts the tests, so no
    // conversion sees the machine's zone. tzset() makes the C library take up the new value.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    return true;
}();

// CALENDAR_TEST_DATA has to be a string literal, as it is joined to "/agenda/" at compile time. A
// file that cannot be opened comes back from readText as an empty string, so the checks on events
// fail and not the loading.
std::string fixture(const char* name) { return readText(std::string(CALENDAR_TEST_DATA "/agenda/") + name); }

// Each line of `events` has to end with CR LF, the last one too, because END:VCALENDAR is appended
// directly behind it.
std::string calendarOf(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

// Takes a copy because it first joins folded lines: a CR LF followed by a space is a fold, and
// erasing those three characters restores the long line. Without that, a long rule would be cut at
// its first fold. Only the first RRULE of the text is returned, or an empty string when there is
// none.
std::string ruleLineOf(std::string text) {
    for (std::size_t fold; (fold = text.find("\r\n ")) != std::string::npos;)
        text.erase(fold, 3);
    // The leading CR LF makes the search match only at the start of a line. `at + 2` steps over
    // it, and the length stops before the CR LF that ends the rule.
    std::size_t at = text.find("\r\nRRULE:");
    return at == std::string::npos ? "" : text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
}

// The pointer leads into `reading.events`, so it is valid only while that Reading lives and its
// list is unchanged; do not pass a temporary. An unknown uid gives null.
const Event* byUid(const Reading& reading, const std::string& uid) {
    for (const Event& e : reading.events)
        if (e.uid == uid)
            return &e;
    return nullptr;
}

}  // namespace

// A rule read from a file is written back as it was, even after expanding it (libical
// reorders the parts, drops SKIP=OMIT and lowercases RSCALE while it iterates).
TEST(Ical, RuleAsReadSurvivesExpansionAndWriting) {
    // The third rule names RSCALE after the BY parts and the last puts COUNT at its end, so a
    // writer that rebuilt the line in one fixed order would fail here.
    const char* rules[] = {
        "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=1;SKIP=OMIT",
        "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=1;SKIP=BACKWARD",
        "FREQ=YEARLY;BYMONTHDAY=30;BYMONTH=12;RSCALE=CHINESE;SKIP=FORWARD",
        "RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=1,15",
        "FREQ=WEEKLY;BYDAY=MO,WE;WKST=SU;COUNT=10",
    };
    for (const char* rule : rules) {
        // 2020-05-23 is the first day of 闰四月, the day that BYMONTH=4L;BYMONTHDAY=1 names.
        std::string text = calendarOf("BEGIN:VEVENT\r\nUID:r\r\nDTSTAMP:20240101T000000Z\r\n"
                                      "DTSTART;VALUE=DATE:20200523\r\nSUMMARY:s\r\nRRULE:" +
                                      std::string(rule) + "\r\nEND:VEVENT\r\n");
        Reading reading = readCalendar(text);
        ASSERT_EQ(reading.events.size(), 1u) << rule;
        // Expansion has to come before writeCalendar and on the same event, or a rule altered by
        // the iteration would go unnoticed. The range spans a hundred years because a leap fourth
        // month is rare and SKIP=OMIT passes over the years without one.
        EXPECT_FALSE(occurrences(reading.events[0], day(1950, 1, 1), day(2049, 12, 31)).empty());
        std::string written = writeCalendar(reading.events);
        EXPECT_EQ(ruleLineOf(written), std::string("RRULE:") + rule);
        Reading again = readCalendar(written);
        ASSERT_EQ(again.events.size(), 1u);
        EXPECT_EQ(again.events[0], reading.events[0]) << rule;
    }
}

// A new or changed rule is written in RFC 7529's form, SKIP always named.
TEST(Ical, WritesLunarRulesInTheirOwnForm) {
    Event event = allDayEvent(day(2020, 5, 23));
    event.recurrence.kind = Recurrence::Kind::LunarYearly;
    // The pair is the month's number and whether it is the leap one, so {4, true} is written as
    // 4L.
    event.recurrence.months = {{4, true}};
    event.recurrence.days = {1};
    event.recurrence.skip = Skip::Backward;
    EXPECT_EQ(ruleLineOf(writeCalendar({event})),
              "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=1;SKIP=BACKWARD");

    // The event goes through text once so that its rule is one read from a file. After the changes
    // below, the written line has to follow the fields and no longer the text that was read.
    Reading read = readCalendar(writeCalendar({event}));
    ASSERT_EQ(read.events.size(), 1u);
    Event changed = read.events[0];
    changed.recurrence.skip = Skip::Omit;
    // INTERVAL appears in the line only now; the rule above, with the interval left at its
    // default, was written without it.
    changed.recurrence.interval = 2;
    EXPECT_EQ(ruleLineOf(writeCalendar({changed})),
              "RRULE:RSCALE=CHINESE;FREQ=YEARLY;INTERVAL=2;BYMONTH=4L;BYMONTHDAY=1;SKIP=OMIT");

    // The rule's frequency is left at its default, which comes out as FREQ=YEARLY. RFC 7529 allows
    // SKIP only together with RSCALE, so even a Gregorian rule names its calendar here.
    Event leapDay = allDayEvent(day(2024, 2, 29));
    leapDay.recurrence.kind = Recurrence::Kind::Gregorian;
    leapDay.recurrence.skip = Skip::Forward;
    EXPECT_EQ(ruleLineOf(writeCalendar({leapDay})), "RRULE:RSCALE=GREGORIAN;FREQ=YEARLY;SKIP=FORWARD");

    Event monthly = allDayEvent(day(2024, 2, 10));
    monthly.recurrence.kind = Recurrence::Kind::LunarMonthly;
    // The skip is not set for this rule, yet the line must end in SKIP=OMIT.
    monthly.recurrence.days = {1, 15};
    monthly.recurrence.count = 24;
    EXPECT_EQ(ruleLineOf(writeCalendar({monthly})),
              "RRULE:RSCALE=CHINESE;FREQ=MONTHLY;COUNT=24;BYMONTHDAY=1,15;SKIP=OMIT");
}

// What the program does not model goes back out as it came in: unknown and X- properties,
// quoted parameters with colons, long lines (folded again), other programs' alarms.
TEST(Ical, KeepsWhatItDoesNotModel) {
    // The colon inside the quotes belongs to the parameter; the value starts at the colon after
    // ACCEPTED. A reader that split at the first colon would break the line in the wrong place.
    std::string attendee = "ATTENDEE;CN=\"Wang: 王小明\";PARTSTAT=ACCEPTED:mailto:wang@example.com";
    // The length counts in bytes: 7 + 40 + 6 for the two Chinese characters + 60 makes 113, well
    // over the 75 a line may have.
    std::string longLine = "X-LONG:" + std::string(40, 'x') + std::string("长行") + std::string(60, 'y');
    std::string longUid(147, 'u');  // libical folds it just at its end
    std::string text = calendarOf(
        "BEGIN:VEVENT\r\nUID:" + longUid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240210\r\n"
        "SUMMARY:春节\r\nFOO-BAR;X-P=1:unknown to libical\r\n" + attendee + "\r\n" + longLine +
        "\r\nBEGIN:VALARM\r\nACTION:EMAIL\r\nTRIGGER:-P1D\r\nSUMMARY:mail\r\nATTENDEE:mailto:a@example.com\r\n"
        "DESCRIPTION:d\r\nEND:VALARM\r\nEND:VEVENT\r\n");
    Reading reading = readCalendar(text);
    ASSERT_EQ(reading.events.size(), 1u);
    // Properties that are unknown are kept silently; they must not be reported as problems.
    EXPECT_TRUE(reading.problems.empty());
    const Details& details = reading.events[0].details;
    EXPECT_EQ(details.reminder.kind, Reminder::Kind::None);  // a mail alarm is not a reminder
    std::string written = writeCalendar(reading.events);
    // Searching with CR LF on both sides asks for the whole line, unfolded. That works because
    // these are short enough: the attendee line, the longest, has 71 bytes with its three Chinese
    // characters counted as 9.
    for (const std::string& line : {std::string("FOO-BAR;X-P=1:unknown to libical"), attendee,
                                    std::string("ACTION:EMAIL")})
        EXPECT_NE(written.find("\r\n" + line + "\r\n"), std::string::npos) << line;
    EXPECT_EQ(written.find(longLine), std::string::npos);  // folded
    // Walks from one CR LF to the next, `at` being the start of a line, and measures each without
    // its line end. The space that opens a continuation line counts towards the 75.
    for (std::size_t at = 0, next; (next = written.find("\r\n", at)) != std::string::npos; at = next + 2)
        EXPECT_LE(next - at, 75u);
    // Reading joins the folds again, so this comparison covers the long line and the long UID,
    // which cannot be searched for whole in the written text.
    EXPECT_EQ(readCalendar(written).events, reading.events);
}

// Two alarms that are both reminders (as Apple Calendar writes a default alarm beside the
// user's): writing never swaps them, so saving an event twice gives the same file.
TEST(Ical, TwoReminderAlarmsKeepTheirOrder) {
    // The two alarms differ in nothing but their description, so that is the only way to tell a
    // swap.
    auto alarm = [](const char* place) {
        return std::string("BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:") + place +
               "\r\nEND:VALARM\r\n";
    };
    std::string text = calendarOf("BEGIN:VEVENT\r\nUID:two-alarms\r\nDTSTAMP:20240101T000000Z\r\n"
                                  "DTSTART:20240404T100000\r\nSUMMARY:例会\r\n" +
                                  alarm("会议室 3") + alarm("会议室 6") + "END:VEVENT\r\n");
    Reading first = readCalendar(text);
    ASSERT_EQ(first.events.size(), 1u);
    EXPECT_EQ(first.events[0].details.reminder.kind, Reminder::Kind::Before);
    std::string once = writeCalendar(first.events);
    EXPECT_LT(once.find("会议室 3"), once.find("会议室 6"));
    // The texts are compared, not the events, so anything that a second reading and writing
    // changed would show, down to the order of lines.
    EXPECT_EQ(writeCalendar(readCalendar(once).events), once);
}

// Dates added to an event or to its rule (RDATE) occur beside the rule's, unless
// excluded; periods occur too, and are kept as they were.
TEST(Ical, AddedDatesOccur) {
    std::string text = calendarOf(
        "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240210\r\nSUMMARY:s\r\n"
        "RDATE;VALUE=DATE:20240301,20240315\r\nRDATE;VALUE=DATE:20240210\r\nEXDATE;VALUE=DATE:20240301\r\n"
        "RDATE;VALUE=PERIOD:20240401T100000Z/PT1H\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240210T090000\r\nSUMMARY:s\r\n"
        "RRULE:FREQ=WEEKLY;COUNT=2\r\nRDATE:20240220T010000Z\r\nEND:VEVENT\r\n");
    Reading reading = readCalendar(text);
    ASSERT_EQ(reading.events.size(), 2u);
    EXPECT_TRUE(reading.problems.empty());
    EXPECT_EQ(startDays(reading.events[0], day(2024, 1, 1), day(2024, 12, 31)),
              (std::vector<std::string>{"2024-02-10", "2024-03-15", "2024-04-01"}));
    std::vector<Occurrence> found = occurrences(reading.events[1], day(2024, 1, 1), day(2024, 12, 31));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2].start, (DateTime{day(2024, 2, 20), 9 * 60}));  // 01:00 UTC
    std::string written = writeCalendar(reading.events);
    EXPECT_NE(written.find("\r\nRDATE;VALUE=PERIOD:20240401T100000Z/PT1H\r\n"), std::string::npos);
    EXPECT_EQ(readCalendar(written).events, reading.events);
}

// Exports as the peers write them, and the RFCs' own examples: each event read, in the
// local time zone, with its rule, exceptions and reminder; written and read again, the same.
TEST(Ical, ReadsThePeersExports) {
    struct Case {
        const char* file;
        std::size_t events;
        std::vector<std::string> notices;  // line: reason
    } cases[] = {{"thunderbird.ics", 2, {}},
                 {"apple.ics", 2, {}},
                 {"google.ics", 2, {}},
                 {"rfc5545.ics", 3, {"45: 跳过 1 个待办（VTODO）"}}};
    for (const Case& c : cases) {
        Reading reading = readCalendar(fixture(c.file));
        EXPECT_TRUE(reading.problems.empty()) << c.file << ": " << reading.problems.front().line << " "
                                              << reading.problems.front().reason;
        std::vector<std::string> notices;
        for (const Problem& p : reading.notices)
            notices.push_back(std::to_string(p.line) + ": " + p.reason);
        EXPECT_EQ(notices, c.notices) << c.file;
        EXPECT_EQ(reading.events.size(), c.events) << c.file;
        Reading again = readCalendar(writeCalendar(reading.events));
        EXPECT_EQ(again.events, reading.events) << c.file;
    }

    Reading thunderbird = readCalendar(fixture("thunderbird.ics"));
    const Event* call = byUid(thunderbird, "3b6f1c2e-9a7d-4a51-8a44-1f2e0c9d7b10");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->details.start, (DateTime{day(2024, 2, 6), 10 * 60, 0, DateTime::Kind::Zoned, "America/New_York"}));
    EXPECT_EQ(occurrences(*call, day(2024, 2, 6), day(2024, 2, 6)).at(0).start,
              (DateTime{day(2024, 2, 6), 23 * 60}));  // shown in Beijing time
    EXPECT_EQ(call->details.notes, "Agenda:\n1. status\n2. plans");
    EXPECT_EQ(call->details.reminder, (Reminder{Reminder::Kind::Before, 15, Reminder::Unit::Minutes}));
    EXPECT_EQ(startDays(*call, day(2024, 2, 1), day(2024, 2, 29)),
              (std::vector<std::string>{"2024-02-06", "2024-02-20", "2024-02-27"}));  // not the 13th
    const Event* birthday = byUid(thunderbird, "9e0a5f44-2b17-4c4e-b1c9-5d7a2f3e6a01");
    ASSERT_TRUE(birthday);
    EXPECT_EQ(birthday->recurrence.kind, Recurrence::Kind::LunarYearly);
    EXPECT_EQ(startDays(*birthday, day(2025, 1, 1), day(2026, 12, 31)),
              (std::vector<std::string>{"2025-10-04", "2026-09-23"}));  // 八月十三

    Reading rfc = readCalendar(fixture("rfc5545.ics"));
    const Event* review = byUid(rfc, "guid-1.example.com");
    ASSERT_TRUE(review);
    EXPECT_EQ(review->details.start,
              (DateTime{day(1998, 3, 12), 8 * 60 + 30, 0, DateTime::Kind::Zoned, "America/New_York"}));
    EXPECT_EQ(occurrences(*review, day(1998, 3, 12), day(1998, 3, 12)).at(0).start,
              (DateTime{day(1998, 3, 12), 21 * 60 + 30}));  // EST
    const Event* conference = byUid(rfc, "uid1@example.com");
    ASSERT_TRUE(conference);
    EXPECT_EQ(conference->details.notes,
              "Networld+Interop Conference and Exhibit\nAtlanta World Congress Center\nAtlanta, Georgia");

    Reading apple = readCalendar(fixture("apple.ics"));
    const Event* dentist = byUid(apple, "4C1A2B3D-5E6F-4789-90AB-CDEF01234567");
    ASSERT_TRUE(dentist);
    EXPECT_EQ(dentist->details.start,
              (DateTime{day(2024, 3, 1), 14 * 60 + 30, 0, DateTime::Kind::Zoned, "Asia/Shanghai"}));
    EXPECT_EQ(dentist->details.reminder, (Reminder{Reminder::Kind::Before, 1, Reminder::Unit::Hours}));

    Reading google = readCalendar(fixture("google.ics"));
    const Event* weekly = byUid(google, "5m1q2r3s4t5u6v7w8x9y0z@google.com");
    ASSERT_TRUE(weekly);
    ASSERT_EQ(weekly->moved.size(), 1u);
    std::vector<Occurrence> found = occurrences(*weekly, day(2024, 3, 1), day(2024, 3, 31));
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[2].start, (DateTime{day(2024, 3, 19), 14 * 60}));  // moved to Tuesday 14:00
    EXPECT_EQ(found[2].details->notes, "周会（改到周二下午）");
    const Event* holiday = byUid(google, "1a2b3c4d5e6f7g8h9i0j@google.com");
    ASSERT_TRUE(holiday);
    EXPECT_TRUE(holiday->details.allDay);
    EXPECT_EQ(startDays(*holiday, day(2024, 2, 17), day(2024, 2, 17)), (std::vector<std::string>{"2024-02-10"}));
}

// RFC 7529's examples: the Chinese New Year by our lunar calendar, the leap-day
// anniversary with its SKIP; events in calendars this program does not have are kept on
// their first day, named with their rule's line, and their rules written back unchanged.
TEST(Ical, ReadsTheRscaleExamples) {
    Reading reading = readCalendar(fixture("rfc7529.ics"));
    ASSERT_EQ(reading.events.size(), 4u);
    EXPECT_EQ(startDays(reading.events[0], day(2024, 1, 1), day(2027, 12, 31)),
              (std::vector<std::string>{"2024-02-10", "2025-01-29", "2026-02-17", "2027-02-06"}));
    EXPECT_EQ(startDays(reading.events[1], day(2013, 1, 1), day(2016, 12, 31)), (std::vector<std::string>{"2013-09-06"}));
    EXPECT_EQ(startDays(reading.events[2], day(2014, 1, 1), day(2017, 12, 31)), (std::vector<std::string>{"2014-02-08"}));
    EXPECT_EQ(startDays(reading.events[3], day(2012, 1, 1), day(2016, 12, 31)),
              (std::vector<std::string>{"2012-02-29", "2013-03-01", "2014-03-01", "2015-03-01", "2016-02-29"}));
    std::string written = writeCalendar(reading.events);
    EXPECT_EQ(ruleLineOf(written), "RRULE:RSCALE=CHINESE;FREQ=YEARLY");
    for (const char* rule : {"RRULE:RSCALE=ETHIOPIC;FREQ=MONTHLY;BYMONTH=13",
                             "RRULE:RSCALE=HEBREW;FREQ=YEARLY;BYMONTH=5L;BYMONTHDAY=8;SKIP=FORWARD"})
        EXPECT_NE(written.find(std::string("\r\n") + rule + "\r\n"), std::string::npos) << rule;
    EXPECT_EQ(readCalendar(written).events, reading.events);
    EXPECT_TRUE(reading.problems.empty());
    ASSERT_EQ(reading.notices.size(), 2u);
    EXPECT_EQ(reading.notices[0].line, 15);
    EXPECT_NE(reading.notices[0].reason.find("ETHIOPIC"), std::string::npos);
    EXPECT_EQ(reading.notices[1].line, 22);
    EXPECT_NE(reading.notices[1].reason.find("HEBREW"), std::string::npos);
}

// A property that cannot be read, or an end before the start, is noticed by its line and
// left out; the event is kept with the rest, a date that cannot be read kept as it came.
// Without a readable start the event is refused.
TEST(Ical, KeepsAnEventWithoutItsUnreadableParts) {
    struct Case {
        const char* body;  // from line 7, after BEGIN:VEVENT, UID and DTSTAMP
        int line;
        const char* reason;  // a part of the problem's text
        std::vector<std::string> days;  // its starts in 2013-2025; none: refused
        std::optional<DateTime> end;
        const char* kept = nullptr;  // a line written back as it came
    } cases[] = {
        // Google's birthdays: an RDATE that is a date with a UTC mark
        {"DTSTART;VALUE=DATE:20131210\r\nRRULE:FREQ=YEARLY;COUNT=2\r\nRDATE:20131210Z\r\n", 9, "RDATE",
         {"2013-12-10", "2014-12-10"}, DateTime{day(2013, 12, 11)}, "RDATE:20131210Z"},
        // the readable value of the line still excludes
        {"DTSTART:20240101T100000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEXDATE:20240102T100000,2024XX03T100000\r\n", 9,
         "EXDATE", {"2024-01-01", "2024-01-03"}, {}, "EXDATE:2024XX03T100000"},
        {"DTSTART:20240101T100000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:soon\r\nEND:VALARM\r\n", 10,
         "TRIGGER", {"2024-01-01"}, {}, "TRIGGER:soon"},
        {"DTSTART:20240101T100000\r\nRDATE;VALUE=PERIOD:20240105T100000Z/PT1H,garbage\r\n", 8, "PERIOD",
         {"2024-01-01", "2024-01-05"}, {}, "RDATE;VALUE=PERIOD:20240105T100000Z/PT1H,garbage"},
        {"DTSTART:20240101T100000\r\nDTEND;TZID=Asia/Shanghai:42660074T153000\r\n", 8, "DTEND", {"2024-01-01"},
         DateTime{day(2024, 1, 1), 10 * 60}},
        {"DTSTART:20240101T100000\r\nDURATION:soon\r\n", 8, "DURATION", {"2024-01-01"},
         DateTime{day(2024, 1, 1), 10 * 60}},
        {"DTSTART:20240101T100000\r\nDTEND:20240101T090000\r\n", 8, "早于", {"2024-01-01"},
         DateTime{day(2024, 1, 1), 10 * 60}},
        {"DTSTART:20240101T100000\r\nDURATION:-PT1H\r\n", 8, "早于", {"2024-01-01"},
         DateTime{day(2024, 1, 1), 10 * 60}},
        {"DTSTART;VALUE=DATE:20240105\r\nDTEND;VALUE=DATE:20240103\r\n", 8, "早于", {"2024-01-05"},
         DateTime{day(2024, 1, 6)}},
        {"DTSTART:20240101T090000Z\r\nDTEND;TZID=America/New_York:20240101T035900\r\n", 8, "早于", {"2024-01-01"},
         DateTime{day(2024, 1, 1), 9 * 60, 0, DateTime::Kind::Utc}},
        {"DTSTART;VALUE=DATE:20140208\r\nRRULE:RSCALE=HEBREW;FREQ=YEARLY;BYMONTH=5L;BYMONTHDAY=8\r\n", 8, "HEBREW",
         {"2014-02-08"}, {}, "RRULE:RSCALE=HEBREW;FREQ=YEARLY;BYMONTH=5L;BYMONTHDAY=8"},
        {"DTSTART:2024XX01T100000\r\nRDATE:20240102T100000\r\n", 7, "DTSTART", {}, {}},
    };
    for (const Case& c : cases) {
        std::string text = calendarOf(std::string("BEGIN:VEVENT\r\nUID:u\r\nDTSTAMP:20240101T000000Z\r\n") + c.body +
                                      "SUMMARY:s\r\nEND:VEVENT\r\n");
        Reading reading = readCalendar(text);
        const std::vector<Problem>& named = c.days.empty() ? reading.problems : reading.notices;
        EXPECT_EQ(reading.problems.size() + reading.notices.size(), 1u) << c.body;
        ASSERT_EQ(named.size(), 1u) << c.body;
        EXPECT_EQ(named[0].line, c.line) << c.body << named[0].reason;
        EXPECT_NE(named[0].reason.find(c.reason), std::string::npos) << c.body << named[0].reason;
        ASSERT_EQ(reading.events.size(), c.days.empty() ? 0u : 1u) << c.body;
        if (c.days.empty())
            continue;
        const Event& event = reading.events[0];
        EXPECT_EQ(event.details.title, "s") << c.body;
        EXPECT_EQ(startDays(event, day(2013, 1, 1), day(2025, 12, 31)), c.days) << c.body;
        if (c.end) {
            EXPECT_EQ(event.details.end, *c.end) << c.body;
        }
        // What was kept goes out again, and reads as the same event.
        std::string written = writeCalendar(reading.events);
        EXPECT_EQ(readCalendar(written).events, reading.events) << c.body << written;
        if (c.kept) {
            EXPECT_NE(written.find(std::string("\r\n") + c.kept + "\r\n"), std::string::npos) << c.body << written;
        }
    }
}

// Components that are not events are noticed by kind and count, at the first one's line;
// the events beside them are read.
TEST(Ical, NamesTheComponentsItSkips) {
    auto component = [](const char* kind) {
        return std::string("BEGIN:") + kind + "\r\nUID:" + kind + "\r\nDTSTAMP:20240101T000000Z\r\nEND:" + kind +
               "\r\n";  // four lines each
    };
    std::string text = calendarOf(component("VTODO") + component("VJOURNAL") +
                                  "BEGIN:VEVENT\r\nUID:e\r\nDTSTART;VALUE=DATE:20240210\r\nEND:VEVENT\r\n" +
                                  component("VTODO") + component("VFREEBUSY") + component("VAVAILABILITY") +
                                  component("X-WIDGET"));
    Reading reading = readCalendar(text);
    ASSERT_EQ(reading.events.size(), 1u);
    EXPECT_EQ(reading.events[0].uid, "e");
    EXPECT_TRUE(reading.problems.empty());
    std::vector<std::string> notices;
    for (const Problem& p : reading.notices)
        notices.push_back(std::to_string(p.line) + ": " + p.reason);
    EXPECT_EQ(notices, (std::vector<std::string>{"4: 跳过 2 个待办（VTODO）", "8: 跳过 1 个日志（VJOURNAL）",
                                                  "20: 跳过 1 个忙闲时间（VFREEBUSY）",
                                                  "24: 跳过 1 个可用时间（VAVAILABILITY）",
                                                  "28: 跳过 1 个组件（X-WIDGET）"}));
}

// A broken event is named by its line and left out; the others are read.
TEST(Ical, NamesTheLinesItCannotRead) {
    Reading reading = readCalendar(fixture("malformed.ics"));
    std::vector<std::string> uids;
    for (const Event& e : reading.events)
        uids.push_back(e.uid);
    EXPECT_EQ(uids, (std::vector<std::string>{"good-1", "good-2"}));
    std::vector<int> lines;
    for (const Problem& p : reading.problems)
        lines.push_back(p.line);
    EXPECT_EQ(lines, (std::vector<int>{12, 17, 23, 25}));
    const Event* two = byUid(reading, "good-2");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->details.end, (DateTime{day(2024, 2, 13), 9 * 60 + 15}));

    struct Case {
        const char* text;
        int line;
    } texts[] = {
        {"not a calendar at all\r\nnor this line\r\n", 1},
        {"", 1},
        // a year libical cannot write back, a month that does not exist
        {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART;VALUE=DATE:99971102\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", 4},
        {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:20240101T100000\r\nBEGIN;X=1\r\n"
         "END:VEVENT\r\nEND:VCALENDAR\r\n", 5},
        {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\x08y\r\nDTSTART:20240101T100000\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n", 3},  // a control character, which libical would not write back
        {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:20240101T100000\r\nBEGIN:VALARM\r\n"
         "X-A:\x80\x80\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", 6},
        {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:20240101T100000\r\n", 2},  // cut short
        {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nSUMMARY:\xff\xfe\r\nDTSTART:20240101T100000\r\n"
         "END:VEVENT\r\nEND:VCALENDAR\r\n", 4},
        {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nSUMMARY:no start\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", 2},
    };
    for (const Case& c : texts) {
        Reading r = readCalendar(c.text);
        EXPECT_TRUE(r.events.empty()) << c.text;
        ASSERT_FALSE(r.problems.empty()) << c.text;
        EXPECT_EQ(r.problems[0].line, c.line) << c.text << r.problems[0].reason;
    }
    // Text around a calendar is named once per stretch; the calendar's event is read.
    Reading around = readCalendar("junk\r\nmore junk\r\n" +
                                  std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240101T100000\r\n"
                                              "END:VEVENT\r\nEND:VCALENDAR\r\ntrailing\r\n"));
    EXPECT_EQ(around.events.size(), 1u);
    std::vector<int> aroundLines;
    for (const Problem& p : around.problems)
        aroundLines.push_back(p.line);
    EXPECT_EQ(aroundLines, (std::vector<int>{1, 9}));
}

// An all-day event's end written as a time (a UTC midnight, or within a day) is a date, so
// writing the event and reading it again gives the same event.
TEST(Ical, AllDayEndsGivenAsTimesAreDates) {
    const struct {
        const char* end;
        int64_t lastDayAfterStart;  // the end's day, counted from the start
    } cases[] = {{"DTEND:20240213T000000Z", 3}, {"DTEND:20240212T083000Z", 3}, {"DTEND;VALUE=DATE:20240213", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        const Reading first = readCalendar(calendarOf(std::string("BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20240101T000000Z\r\n"
                                                                  "DTSTART;VALUE=DATE:20240210\r\n") +
                                                      c.end + "\r\nSUMMARY:s\r\nEND:VEVENT\r\n"));
        ASSERT_EQ(first.events.size(), 1u);
        const Details& details = first.events[0].details;
        EXPECT_EQ(details.end, DateTime{details.start.day + c.lastDayAfterStart});
        const Reading again = readCalendar(writeCalendar(first.events));
        ASSERT_EQ(again.events.size(), 1u);
        EXPECT_EQ(again.events[0], first.events[0]);
    }
}
