// Lunar rules through the RDATE form servers and other programs are given, and the
// three-way merge.
#include "agenda/Ical.h"
#include "agenda/PortableForm.h"
#include "caldav/Merge.h"
#include "engine/calendar_days.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

// Wraps the property lines in a calendar with a single event. Each line of the body needs its own
// \r\n, the last one too, because END:VEVENT is appended straight after it. UID and DTSTAMP are
// the same for each call, so events built here differ only by their body.
agenda::Event readOne(const std::string& body) {
    std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:u\r\nDTSTAMP:20260101T000000Z\r\n" +
        body + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    agenda::Reading reading = agenda::readCalendar(text);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The message is
    // built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(reading.problems.empty()) << reading.problems.front().reason;
    EXPECT_EQ(reading.events.size(), 1u);
    // at() throws when nothing was read, which ends the test instead of reading past the end.
    return reading.events.at(0);
}

// What a server keeps and gives back: the text written, read again.
agenda::Event throughServer(const agenda::Event& event) {
    // The false asks for the form meant for programs that do not read lunar rules, where the rule
    // is written out as dates.
    agenda::Reading reading =
        agenda::readCalendar(agenda::writeCalendar({agenda::toPortableForm(event, false)}));
    EXPECT_EQ(reading.events.size(), 1u);
    return reading.events.at(0);
}

struct LunarCase {
    const char* name;
    // The property lines inside the VEVENT, as readOne takes them.
    std::string body;
    // A day number from calendar_days::dayNumber. The start itself is not among the RDATEs, so
    // this is the next occurrence that is not excluded.
    int64_t firstLater; // the first RDATE expected
};

// googletest finds this by the argument's type, so it has to stay in the namespace of LunarCase.
// Failures then show the case's name instead of the struct's contents.
void PrintTo(const LunarCase& c, std::ostream* os) {
    *os << c.name;
}

class LunarForm : public testing::TestWithParam<LunarCase> {};

// Follows an event through three states: as first read, as stored in the portable form, and as
// restored from it. The first and the last must be the same event.
TEST_P(LunarForm, ComesBackLunar) {
    agenda::Event event = readOne(GetParam().body);
    agenda::Event stored = throughServer(event);
    // The stored event has no rule at all, only dates, so a program that cannot read RSCALE still
    // shows the right days.
    EXPECT_EQ(stored.recurrence.kind, agenda::Recurrence::Kind::None);
    ASSERT_FALSE(stored.added.empty());
    EXPECT_EQ(stored.added.front().day, GetParam().firstLater);
    // The rules in the cases have no COUNT or UNTIL; the written dates stop in 2100.
    EXPECT_EQ(calendar_days::fromDayNumber(stored.added.back().day).year, 2100);
    // The rule travels along in a property of its own. Dates alone would not say which rule they
    // came from.
    EXPECT_FALSE(agenda::keptValue(stored.details, agenda::kLunarRuleProperty).empty());

    agenda::Event back = agenda::fromPortableForm(stored);
    // With the rule back, the RDATEs must be gone, or the same days would be given twice.
    EXPECT_EQ(back.recurrence, event.recurrence);
    EXPECT_TRUE(back.added.empty());
    EXPECT_EQ(back.excluded, event.excluded);
    EXPECT_TRUE(caldav::sameEvent(back, event));
}

TEST_P(LunarForm, DatesChangedElsewhereStayAndSaySo) {
    agenda::Event stored = throughServer(readOne(GetParam().body));
    // Takes out the second RDATE and adds no EXDATE, so the dates no longer agree with the rule
    // kept beside them.
    stored.added.erase(stored.added.begin() + 1);
    agenda::Event back = agenda::fromPortableForm(stored);
    // Restoring the rule would bring the deleted day back, so the event keeps its plain dates and
    // is marked as edited.
    EXPECT_EQ(back.recurrence.kind, agenda::Recurrence::Kind::None);
    EXPECT_EQ(back.added, stored.added);
    EXPECT_EQ(agenda::keptValue(back.details, agenda::kLunarEditedProperty), "TRUE");
    // Read back again, the mark is not doubled.
    agenda::Event again = agenda::fromPortableForm(back);
    // rfind with position 0 tests for a prefix. The lines are counted because keptValue returns a
    // single value and would not show a second mark.
    EXPECT_EQ(std::count_if(
                  again.details.keptLines.begin(), again.details.keptLines.end(),
                  [](const std::string& l) { return l.rfind("X-CHENGXING-LUNAR-EDITED", 0) == 0; }),
              1);
}

// 中秋 of 2028, the occurrence after the start on 2027-09-15.
const int64_t k2028_10_03 = calendar_days::dayNumber(2028, 10, 3);

// In Excluded, 2028-10-03 is taken out by its EXDATE, so the first RDATE is 2029-09-22. The other
// EXDATE, 2028-09-30, matches no occurrence and must still come back. In LeapMonthBackward, 2021
// has no 闰四月, so SKIP=BACKWARD gives 四月初一, 2021-05-12. The names become part of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, LunarForm,
    testing::Values(
        LunarCase{"MidAutumn",
                  "DTSTART;VALUE=DATE:20270915\r\nDTEND;VALUE=DATE:20270916\r\nSUMMARY:中秋\r\n"
                  "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15\r\n",
                  k2028_10_03},
        // 2029 is skipped: its 中秋 is excluded, and stays so.
        LunarCase{"Excluded",
                  "DTSTART;VALUE=DATE:20270915\r\nDTEND;VALUE=DATE:20270916\r\nSUMMARY:中秋\r\n"
                  "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15\r\nEXDATE;VALUE=DATE:"
                  "20280930\r\n"
                  "EXDATE;VALUE=DATE:20281003\r\n",
                  calendar_days::dayNumber(2029, 9, 22)},
        // 闰四月初一, in years without one 四月初一 (2023 has 闰二月: 四月初一 is 05-19).
        LunarCase{"LeapMonthBackward",
                  "DTSTART;VALUE=DATE:20200523\r\nDTEND;VALUE=DATE:20200524\r\nSUMMARY:闰月\r\n"
                  "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=1;SKIP=BACKWARD\r\n",
                  calendar_days::dayNumber(2021, 5, 12)},
        // Timed: RDATE date-times at the start's time.
        LunarCase{"TimedMonthly",
                  "DTSTART:20270207T093000\r\nDTEND:20270207T100000\r\nSUMMARY:初一\r\n"
                  "RRULE:RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=1\r\n",
                  calendar_days::dayNumber(2027, 3, 8)}),
    [](const testing::TestParamInfo<LunarCase>& info) { return info.param.name; });

TEST(LunarForm, TimedStartsKeepTheirTime) {
    agenda::Event stored =
        throughServer(readOne("DTSTART:20270207T093000\r\nDTEND:20270207T100000\r\nSUMMARY:初一\r\n"
                              "RRULE:RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=1\r\n"));
    // minute counts from midnight: 9 * 60 + 30 is 570, for 09:30.
    for (const agenda::DateTime& at : stored.added)
        ASSERT_EQ(at.minute, 9 * 60 + 30);
}

// Another client deletes occurrences of the server's form: with an EXDATE for each (the
// RDATE kept beside it, or taken out), the event is still the rule, those years excluded;
// any other change to the dates is an edit.
TEST(LunarForm, OccurrencesExcludedElsewhereKeepTheRule) {
    const std::string body =
        "DTSTART;VALUE=DATE:20270915\r\nDTEND;VALUE=DATE:20270916\r\nSUMMARY:中秋\r\n"
        "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15\r\n";
    const agenda::Event event = readOne(body);
    // The start is an occurrence without an RDATE, so excluding it is a case of its own.
    const agenda::DateTime first = event.details.start;
    const agenda::DateTime y2030{calendar_days::dayNumber(2030, 9, 12), 0};
    const agenda::DateTime y2031{calendar_days::dayNumber(2031, 10, 1), 0};
    // The day after 中秋 of 2030, and so a date the rule does not give.
    const agenda::DateTime notTheRules{calendar_days::dayNumber(2030, 9, 13), 0};
    struct Case {
        const char* what;
        // Listed in ascending order: the result is sorted before it is compared with this list,
        // but the list itself is not.
        std::vector<agenda::DateTime> exclude; // EXDATEs added
        std::vector<agenda::DateTime> drop;    // RDATEs taken out
        std::vector<agenda::DateTime> add;     // RDATEs put in
        // True when the rule is expected back, false when the dates count as edited.
        bool lunar;
    };
    // What decides is whether the rule and the EXDATEs together still explain the dates. A missing
    // RDATE is explained by an EXDATE for the same day; a missing one without it is not. The last
    // row fails through its added date: 2030-09-12 is properly excluded, but 2030-09-13 does not
    // come from the rule.
    const Case cases[] = {
        {"EXDATE beside its RDATE", {y2030}, {}, {}, true},
        {"EXDATE, its RDATE taken out", {y2030}, {y2030}, {}, true},
        {"two years, one of each kind", {y2030, y2031}, {y2031}, {}, true},
        {"the first occurrence excluded", {first}, {}, {}, true},
        {"RDATE taken out without an EXDATE", {}, {y2030}, {}, false},
        {"RDATE added", {}, {}, {notTheRules}, false},
        {"an EXDATE that excludes nothing", {notTheRules}, {}, {}, true},
        {"a date moved: old one excluded, new one added", {y2030}, {y2030}, {notTheRules}, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so the changes of one do not reach the next.
        agenda::Event stored = throughServer(event);
        for (const agenda::DateTime& at : c.drop)
            std::erase(stored.added, at);
        stored.added.insert(stored.added.end(), c.add.begin(), c.add.end());
        stored.excluded.insert(stored.excluded.end(), c.exclude.begin(), c.exclude.end());
        // A second trip through text, now with the other client's changes in it, so the RDATEs and
        // EXDATEs are compared as they are read from a server.
        agenda::Event back = agenda::fromPortableForm(throughServer(stored));
        if (c.lunar) {
            EXPECT_EQ(back.recurrence, event.recurrence) << c.what;
            EXPECT_TRUE(back.added.empty()) << c.what;
            std::vector<agenda::DateTime> excluded = back.excluded;
            std::sort(excluded.begin(), excluded.end());
            // Exactly the days given: an occurrence with both its EXDATE added and its RDATE
            // removed is excluded once, not twice.
            EXPECT_EQ(excluded, c.exclude) << c.what;
            EXPECT_TRUE(agenda::keptValue(back.details, agenda::kLunarEditedProperty).empty())
                << c.what;
        } else {
            EXPECT_EQ(back.recurrence.kind, agenda::Recurrence::Kind::None) << c.what;
            EXPECT_EQ(agenda::keptValue(back.details, agenda::kLunarEditedProperty), "TRUE")
                << c.what;
        }
    }
}

TEST(LunarForm, CalendarsThatReadLunarRulesGetThemAsTheyAre) {
    agenda::Event event =
        readOne("DTSTART;VALUE=DATE:20270915\r\nDTEND;VALUE=DATE:20270916\r\nSUMMARY:中秋\r\n"
                "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15\r\n");
    // True leaves the event as it is: the comparison covers the whole event, so neither dates nor
    // an extra property may be added.
    EXPECT_EQ(agenda::toPortableForm(event, true), event);
}

TEST(TextEscaping, RoundTrips) {
    // In C++ literals each backslash is doubled: "a\\,b" is a\,b. If the backslash were escaped
    // after the other characters, the ones just added would be doubled as well, and a,b would
    // become a\\,b.
    const std::pair<std::string, std::string> cases[] = {
        {"RSCALE=CHINESE;FREQ=YEARLY", "RSCALE=CHINESE\\;FREQ=YEARLY"},
        {"a,b", "a\\,b"},
        {"back\\slash", "back\\\\slash"},
        {"two\nlines", "two\\nlines"},
    };
    for (const auto& [plain, escaped] : cases) {
        EXPECT_EQ(agenda::escapeText(plain), escaped);
        EXPECT_EQ(agenda::unescapeText(escaped), plain);
    }
}

// --- the merge ------------------------------------------------------------------------

agenda::Event titled(const std::string& title, const std::string& notes) {
    agenda::Event event =
        readOne("DTSTART;VALUE=DATE:20270101\r\nDTEND;VALUE=DATE:20270102\r\nSUMMARY:x\r\n");
    event.details.title = title;
    event.details.notes = notes;
    return event;
}

TEST(Merge, PropertyByProperty) {
    struct Case {
        const char* what;
        agenda::Event local, remote;
        std::string title, notes;
        bool conflict;
    };
    const agenda::Event base = titled("原", "备注");
    // A property changed on one side takes that side's value, and the same change on both sides is
    // no conflict. If both changed it differently, the remote value stays and the local version
    // goes into a copy. In the last row only the title conflicts, so the merged event still takes
    // the local notes.
    const Case cases[] = {
        {"only here", titled("本地", "备注"), base, "本地", "备注", false},
        {"only there", base, titled("原", "远端"), "原", "远端", false},
        {"different properties", titled("本地", "备注"), titled("原", "远端"), "本地", "远端",
         false},
        {"the same change", titled("同", "备注"), titled("同", "备注"), "同", "备注", false},
        {"the same property", titled("本地", "备注"), titled("远端", "备注"), "远端", "备注", true},
        {"one same, one not", titled("本地", "本地备注"), titled("远端", "备注"), "远端",
         "本地备注", true},
    };
    for (const Case& c : cases) {
        caldav::Merged merged = caldav::merge(base, c.local, c.remote);
        EXPECT_EQ(merged.event.details.title, c.title) << c.what;
        EXPECT_EQ(merged.event.details.notes, c.notes) << c.what;
        // ASSERT, because the copy is dereferenced below when a conflict is expected.
        ASSERT_EQ(merged.conflictCopy.has_value(), c.conflict) << c.what;
        if (c.conflict) {
            // The copy lives beside the original, so it needs a UID of its own; the kept property
            // records which event it came from.
            EXPECT_NE(merged.conflictCopy->uid, base.uid);
            EXPECT_EQ(merged.conflictCopy->details.title, c.local.details.title + "（冲突副本）");
            EXPECT_EQ(agenda::keptValue(merged.conflictCopy->details, caldav::kConflictProperty),
                      base.uid);
        }
    }
}

// With no base there is no telling which side made a change, so two different titles are a
// conflict and the remote one stays. Equal versions need no copy even then.
TEST(Merge, WithoutABaseEveryDifferenceIsAConflict) {
    caldav::Merged merged =
        caldav::merge(std::nullopt, titled("本地", "备注"), titled("远端", "备注"));
    EXPECT_EQ(merged.event.details.title, "远端");
    ASSERT_TRUE(merged.conflictCopy);
    EXPECT_FALSE(
        caldav::merge(std::nullopt, titled("同", "备注"), titled("同", "备注")).conflictCopy);
}

// The copy's UID follows from the conflict, not from chance or the clock. Merging again after an
// interrupted sync thus gives the same copy instead of one more, while another local title gives
// another UID.
TEST(Merge, TheSameConflictGivesTheSameCopy) {
    agenda::Event base = titled("原", ""), local = titled("本地", ""), remote = titled("远端", "");
    EXPECT_EQ(caldav::merge(base, local, remote).conflictCopy->uid,
              caldav::merge(base, local, remote).conflictCopy->uid);
    EXPECT_NE(caldav::merge(base, local, remote).conflictCopy->uid,
              caldav::merge(base, titled("另一个", ""), remote).conflictCopy->uid);
}

TEST(Merge, StampsDoNotCount) {
    agenda::Event a = titled("t", ""), b = titled("t", "");
    // These two lines change when an event is merely saved again. If they counted, an untouched
    // event would look edited; the LOCATION line added below is real content and does count.
    b.details.keptLines = {"DTSTAMP:20271231T000000Z", "SEQUENCE:3"};
    EXPECT_TRUE(caldav::sameEvent(a, b));
    b.details.keptLines.push_back("LOCATION:家");
    EXPECT_FALSE(caldav::sameEvent(a, b));
}

} // namespace
