// Export and import of whole calendars: lunar events go out as dates other programs read
// (or, asked for, as RFC 7529 rules) and come back in either form as the lunar event
// they were.
#include "agenda/Ical.h"
#include "agenda/store/Transfer.h"
#include "agenda_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using agenda_test::day;

agenda::Event lunarBirthday() {
    const std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:birthday\r\n"
        "DTSTAMP:20270101T000000Z\r\nDTSTART;VALUE=DATE:20200523\r\nDTEND;VALUE=DATE:20200524\r\n"
        "SUMMARY:奶奶生日\r\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=1;SKIP="
        "BACKWARD\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n";
    agenda::Reading reading = agenda::readCalendar(text);
    EXPECT_EQ(reading.events.size(), 1u);
    return reading.events.at(0);
}

TEST(Transfer, LunarEventsInEitherFormComeBackLunar) {
    struct Case {
        ExportForm form;
        const char* present;
        const char* absent;
    };
    const Case cases[] = {
        // 2021 has no 闰四月: 四月初一 then, the first of the dates after the start.
        {ExportForm::Portable, "\r\nRDATE;VALUE=DATE:20210512", "\r\nRRULE:"},
        {ExportForm::Rfc7529, "\r\nRRULE:RSCALE=CHINESE", "\r\nRDATE"},
    };
    const agenda::Event event = lunarBirthday();
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/all.ics");
        TransferReport exported = exportCalendar(file, {event}, {}, c.form);
        ASSERT_EQ(exported.status, 0) << exported.problems.join('\n').toStdString();
        const std::string text = agenda_test::readText(file.toStdString());
        EXPECT_NE(text.find(c.present), std::string::npos) << text;
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;

        EventStore store(dir.path() + QStringLiteral("/agenda"));
        TransferReport imported = importCalendar(file, store);
        ASSERT_EQ(imported.status, 0) << imported.problems.join('\n').toStdString();
        ASSERT_EQ(imported.saved.size(), 1u);
        const agenda::Event& back = imported.saved.front();
        EXPECT_EQ(back.recurrence.kind, agenda::Recurrence::Kind::LunarYearly);
        EXPECT_TRUE(back.added.empty());
        EXPECT_EQ(agenda_test::startDays(back, day(2020, 1, 1), day(2100, 12, 31)),
                  agenda_test::startDays(event, day(2020, 1, 1), day(2100, 12, 31)));
    }
}

} // namespace
