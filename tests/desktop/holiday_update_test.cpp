// A year file of holiday-cn checked, and laid into the user's holidays.txt as that year.
#include "ui/HolidayUpdate.h"

#include <QRegularExpression>
#include <QTest>

using holidayupdate::mergedUserFile;
using holidayupdate::parseYear;

// Checks two steps separately: a year file's JSON is turned into days or an error, and a year's
// days are laid into the text of the user's file. QTest calls files() and merge() once for each
// row of the function with the same name plus _data, and QFETCH finds a value by its column name,
// so those names have to match. The address with the year filled in is checked by itself.
class HolidayUpdateTest : public QObject {
    Q_OBJECT
private slots:
    void files_data();
    void files();
    void merge_data();
    void merge();
    void yearInTheAddress();
};

void HolidayUpdateTest::files_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("expected"); // the year asked for, 0: any
    QTest::addColumn<QString>("days"); // "date mark name;…", or the start of the error
    // Builds one day of the JSON; off becomes a bare true or false, as the file has it.
    const auto day = [](const char* name, const char* date, bool off) {
        return QByteArray(R"({"name":")") + name + R"(","date":")" + date + R"(","isOffDay":)" +
               (off ? "true" : "false") + "}";
    };
    // Adds keys besides year and days, so the rows also show that these do not disturb the
    // reading.
    const auto year = [](int y, const QByteArrayList& days) {
        return QByteArray(R"({"$schema":"x","year":)") + QByteArray::number(y) +
               R"(,"papers":["http://www.gov.cn/x.htm"],"days":[)" + days.join(',') + "]}";
    };
    // The days are given out of order and come back sorted by date. Names turn into the ones the
    // user's file uses: 元旦 becomes 元旦节, and 中秋节、国庆节 becomes 国庆中秋. A day off is 休, a working day 班.
    QTest::newRow("a year") << year(2027, {day("春节", "2027-02-07", false),
                                           day("元旦", "2027-01-01", true),
                                           day("中秋节、国庆节", "2027-10-01", true)})
                            << 2027
                            << "2027-01-01 休 元旦节;2027-02-07 班 春节;2027-10-01 休 国庆中秋";
    // The one exception to the rule that dates lie in the file's year: 元旦 may begin in the
    // December before. The 0 accepts whichever year the file names.
    QTest::newRow("元旦 from the December before")
        << year(2027, {day("元旦", "2026-12-31", true), day("元旦", "2027-01-01", true)}) << 0
        << "2026-12-31 休 元旦节;2027-01-01 休 元旦节";
    QTest::newRow("another year than asked") << year(2026, {day("元旦", "2026-01-01", true)})
                                             << 2027 << "文件是 2026 年的，而不是 2027 年的";
    QTest::newRow("a date of another year") << year(2027, {day("春节", "2028-01-26", true)}) << 0
                                            << "第 1 天的日期 2028-01-26 不在 2027 年";
    QTest::newRow("December before, not 元旦") << year(2027, {day("春节", "2026-12-31", true)}) << 0
                                               << "第 1 天的日期 2026-12-31 不在 2027 年";
    // The right shape, but February has no 30th. The next row names a real day without the leading
    // zeros and is refused with the same message.
    QTest::newRow("no such date") << year(2027, {day("春节", "2027-02-30", true)}) << 0
                                  << "第 1 天的日期“2027-02-30”不是有效日期";
    QTest::newRow("a date in another form") << year(2027, {day("春节", "2027-2-6", true)}) << 0
                                            << "第 1 天的日期“2027-2-6”不是有效日期";
    // One unknown name refuses the whole file, although the first day is good. Days are counted
    // from 1 in the messages.
    QTest::newRow("an unknown name")
        << year(2027, {day("元旦", "2027-01-01", true), day("发薪日", "2027-01-15", true)}) << 0
        << "第 2 天的节日名称“发薪日”不认识";
    QTest::newRow("a date twice") << year(2027, {day("元旦", "2027-01-01", true),
                                                 day("元旦", "2027-01-01", false)})
                                  << 0 << "日期 2027-01-01 出现了两次";
    // The text "true" is not taken for the boolean; a wrong type is reported like a missing key.
    QTest::newRow("isOffDay a string")
        << QByteArray(
               R"({"year":2027,"days":[{"name":"元旦","date":"2027-01-01","isOffDay":"true"}]})")
        << 0 << "第 1 天缺少 name、date 或 isOffDay";
    QTest::newRow("no days") << year(2027, {}) << 0 << "2027 年的文件中没有任何一天";
    // The first 60 bytes end inside the address under papers, before any day is reached.
    QTest::newRow("cut off") << year(2027, {day("元旦", "2027-01-01", true)}).left(60) << 0
                             << "不是完整的 JSON 文件";
    QTest::newRow("an HTML page") << QByteArray("<html><body>404</body></html>") << 0
                                  << "不是完整的 JSON 文件";
    QTest::newRow("no year") << QByteArray(R"({"days":[]})") << 0 << "不是节假日安排文件";
    QTest::newRow("a list") << QByteArray("[]") << 0 << "不是节假日安排文件";
    QTest::newRow("a year outside")
        << year(2200, {day("元旦", "2200-01-01", true)}) << 0 << "年份 2200 不在";
}

void HolidayUpdateTest::files() {
    QFETCH(QByteArray, json);
    QFETCH(int, expected);
    QFETCH(QString, days);
    const holidayupdate::Year year = parseYear(json, expected);
    // A row that expects days starts with a full date and a space; otherwise the column holds an
    // error. The message that starts with "2027 年" is not mistaken for days, because the pattern
    // wants a hyphen after the year.
    if (!QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d ")).match(days).hasMatch()) {
        // Only the start is compared, so a row can leave out the rest of a message, as the one for
        // 2200 does.
        QVERIFY2(year.error.startsWith(days), qPrintable(year.error));
        // A refused file gives no days, not even those read before the fault.
        QVERIFY(year.days.empty());
        return;
    }
    QVERIFY2(year.error.isEmpty(), qPrintable(year.error));
    QStringList got;
    for (const holidayupdate::Day& d : year.days)
        got << QStringLiteral("%1 %2 %3")
                   .arg(d.date.toString(Qt::ISODate), d.off ? "休" : "班", d.holiday);
    QCOMPARE(got.join(u';'), days);
}

void HolidayUpdateTest::merge_data() {
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("merged");
    // The block that an update writes: a comment with the source and the day of the update, then
    // the days. Each row expects it at the end.
    const QString added =
        QStringLiteral("# 2027 年放假安排：来自 https://h.example/2027.json，2027-01-05 更新\n"
                       "2026-12-31 休 元旦节\n2027-01-01 休 元旦节\n2027-02-07 班 春节\n");
    QTest::newRow("no file") << QString() << added;
    // 2027-02-06 goes although the new days do not mention it, since the year is replaced as a
    // whole. 2027-12-31 stays: 元旦节 in December belongs to 2028. Line ends become \n, and an empty
    // line sets the block apart.
    QTest::newRow("other years and comments kept, the year's own lines replaced")
        << QStringLiteral(
               "# mine\r\n2025-10-01 休 国庆节\r\n2027-02-06\t休\t春节\r\n2027-12-31 休 元旦节\r\n")
        << QStringLiteral("# mine\n2025-10-01 休 国庆节\n2027-12-31 休 元旦节\n\n") + added;
    // Both dates are in December 2026, but only the one named 元旦节 counts as part of 2027.
    QTest::newRow("December's 元旦 of the year goes with it; an earlier update's comment too")
        << QStringLiteral("# 2027 年放假安排：来自 https://old.example/2027.json，2026-12-01 更新\n"
                          "2026-12-31 班 元旦节\n2026-12-30 休 圣诞\n")
        << QStringLiteral("2026-12-30 休 圣诞\n\n") + added;
    // 2027-13-01 is not a date, so the line is assigned by the year written at its start.
    QTest::newRow("a bad line of the year goes with it, of another year it stays")
        << QStringLiteral("2027-13-01 休 春节\n2025-13-01 休 春节\n")
        << QStringLiteral("2025-13-01 休 春节\n\n") + added;
}

void HolidayUpdateTest::merge() {
    QFETCH(QString, existing);
    QFETCH(QString, merged);
    holidayupdate::Year year;
    // Filled in by hand with names as the user's file has them, so this test does not depend on
    // parseYear.
    year.year = 2027;
    year.days = {{QDate(2026, 12, 31), true, QStringLiteral("元旦节")},
                 {QDate(2027, 1, 1), true, QStringLiteral("元旦节")},
                 {QDate(2027, 2, 7), false, QStringLiteral("春节")}};
    // The day of the update is passed in, not taken from the clock, which keeps the expected
    // comment fixed.
    QCOMPARE(mergedUserFile(existing, year, QStringLiteral("https://h.example/2027.json"),
                            QDate(2027, 1, 5)),
             merged);
}

void HolidayUpdateTest::yearInTheAddress() {
    QCOMPARE(holidayupdate::yearUrl(QStringLiteral("https://h.example/cn/{year}.json"), 2028),
             QUrl(QStringLiteral("https://h.example/cn/2028.json")));
}

QTEST_GUILESS_MAIN(HolidayUpdateTest)
#include "holiday_update_test.moc"
