// The embedded text collections, loaded through the real loader.
#include "engine/clsDate.h"
#include "ui/info/DayInfo.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringEncoder>

namespace {

// The collections load on the first call and stay in a function-local static, so all tests of this
// process read the same set and the loader runs once for them.
const TextCollections& texts() {
    static const TextCollections loaded = loadTextCollections();
    return loaded;
}

const char* const kSigns[] = {"白羊", "金牛", "双子", "巨蟹", "狮子", "处女",
                              "天平", "天蝎", "射手", "摩蝎", "水瓶", "双鱼"};
const char* const kAnimals[] = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};
// February counts 29 days, so the table covers the 366 dates of a leap year.
const int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct Date {
    int month, day;
};

// The dates come in calendar order, so a position in the result is a zero-based day of a leap
// year: 1 January is 0, 29 February is 59, 1 March is 60 and 31 December is 365. The birthday and
// flower test uses that position as the record index.
std::vector<Date> leapYear() {
    std::vector<Date> dates;
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= kDaysInMonth[m - 1]; ++d)
            dates.push_back({m, d});
    return dates;
}

QString key(const Date& date) { return QStringLiteral("%1月%2日").arg(date.month).arg(date.day); }

// Returns the index of the first record that holds the text anywhere in it, or -1 when none does.
// With several matches the order of the records decides.
qsizetype firstContaining(const QStringList& records, const QString& text) {
    for (qsizetype i = 0; i < records.size(); ++i)
        if (records[i].contains(text))
            return i;
    return -1;
}

}  // namespace

TEST(Collections, DecodedFromGbkWithoutLoss) {
    for (int number = 101; number <= 106; ++number) {
        // An empty text ends the whole test through the ASSERT, since the later checks would say
        // nothing about it.
        const QString text = readCollection(number);
        ASSERT_FALSE(text.isEmpty()) << number;
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << number;
        QStringEncoder gbk("GBK");
        (void)gbk(text);
        EXPECT_FALSE(gbk.hasError()) << number;
        // The text must hold CR LF pairs, and the pattern below finds an LF that follows some
        // character other than CR. Records are split at CR LF, so a lone LF would stay inside a
        // record.
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n"))) << number;
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\\r]\\n")))) << number;
    }
}

// Every date of a leap year finds its own birthday and flower, the head names the
// date's sign, and no text mentions another date in the searched form.
TEST(Collections, BirthdaysAndFlowersByDate) {
    clsDate engine;
    const std::vector<Date> dates = leapYear();
    const QRegularExpression anyDate(QStringLiteral("\\d+月\\d+日"));
    for (qsizetype i = 0; i < qsizetype(dates.size()); ++i) {
        const Date& date = dates[size_t(i)];
        const QString sign = QString::fromStdString(engine.Constellation(date.month, date.day));
        // value() gives an empty string past the end of the list, so a collection that is too
        // short shows up as failed expectations for the missing dates and not as a bad index.
        const QString birthday = texts().arrBirthday.value(i);
        const QString head = sign + QStringLiteral("座的生日(") + key(date) + QStringLiteral(")：");
        EXPECT_TRUE(birthday.startsWith(head)) << key(date).toStdString();
        // What remains after the head is the body, counted in UTF-16 units. Its limits catch a
        // record that was cut short or has swallowed its neighbour.
        const qsizetype bodyLength = birthday.size() - head.size();
        EXPECT_GE(bodyLength, 80) << key(date).toStdString();
        EXPECT_LE(bodyLength, 250) << key(date).toStdString();
        // Searching by key must lead back to the same position. 1月1日 also occurs in the record of
        // 11月1日, but that one is at 305 and the right one at 0, so the order of the collection
        // keeps the search correct.
        EXPECT_EQ(firstContaining(texts().arrBirthday, key(date)), i) << key(date).toStdString();
        // The head holds the date itself, so it is cut off before the search for other dates.
        EXPECT_EQ(birthday.mid(head.size()).indexOf(anyDate), -1) << key(date).toStdString();

        const QString flower = texts().arrFlower.value(i);
        EXPECT_TRUE(flower.startsWith(key(date) + QStringLiteral("出生的人：\\n"))) << key(date).toStdString();
        QStringList labels;
        // The separator is the two characters backslash and n, not a line feed. mid(1) drops the
        // date line; each other line is cut after its closing bracket. A line without one gives
        // index -1, hence left(0) and an empty label, which makes the comparison below fail.
        for (const QString& line : flower.split(QStringLiteral("\\n")).mid(1))
            labels << line.left(line.indexOf(u'】') + 1);
        // This label may or may not be present, so it is taken out; the seven others must each
        // appear once and in the given order.
        labels.removeAll(QStringLiteral("【代表人物】"));
        EXPECT_EQ(labels, QStringList({"【生日花】", "【花语】", "【守护星】", "【命运】", "【性格】",
                                       "【优点】", "【缺点】"}))
            << key(date).toStdString();
        // The search starts at the first separator, which leaves the date in the opening line out
        // of it.
        EXPECT_EQ(flower.mid(flower.indexOf(QStringLiteral("\\n"))).indexOf(anyDate), -1)
            << key(date).toStdString();
    }
}

TEST(Collections, SignsFindTheirOwnRecords) {
    // The order matters: label k is expected at part 1 + 2k of a profile, with its text in the
    // part after it.
    static const char* const labels[] = {
        "星座辩解方式：", "星座自我解析：", "星座的迷人特质：", "星座优点：", "星座缺点：",
        "星座缺点化解方法：", "星座双面性格（正面的性格）：", "星座双面性格（负面的性格）：",
        "星座魅力：", "星座男生的善变指数：", "星座人格分析：", "星座的个人作风：",
        "最爱算命的星座：", "星座的迟到原因：", "星座性格素描：", "星座之生命法则：",
        "星座情绪特征："};
    for (const char* name : kSigns) {
        const QString sign = QString::fromUtf8(name);
        const QString loveKey = sign + QStringLiteral("座的男人和女人");
        const qsizetype love = firstContaining(texts().arrSignLove, loveKey);
        ASSERT_GE(love, 0) << name;
        // The first record that mentions the key must also begin with it, otherwise the lookup
        // would have stopped at another sign's record.
        EXPECT_TRUE(texts().arrSignLove[love].startsWith(loveKey + QStringLiteral("\\n"))) << name;
        EXPECT_GE(texts().arrSignLove[love].split(QStringLiteral("\\n")).size(), 5) << name;

        int profiles = 0;
        for (const QString& record : texts().arrSignInfo) {
            // Each sign name has two characters, so three cover the name and the 座 after it.
            if (record.left(3) != sign + u'座')
                continue;
            ++profiles;
            const QStringList parts = record.split(u'$');
            // One heading and 17 pairs of label and text make 1 + 2 * 17 = 35 parts. The ASSERT
            // also guards the indexing below, which reaches parts[34] when k is 16.
            ASSERT_EQ(parts.size(), 35) << name;
            EXPECT_EQ(parts[0], sign + QStringLiteral("座人的资料：")) << name;
            for (int k = 0; k < 17; ++k) {
                EXPECT_EQ(parts[1 + 2 * k], QString::fromUtf8(labels[k])) << name << " " << k;
                EXPECT_FALSE(parts[2 + 2 * k].trimmed().isEmpty()) << name << " " << k;
            }
        }
        EXPECT_EQ(profiles, 1) << name;
    }
}

TEST(Collections, AnimalsFindTheirOwnRecords) {
    for (const char* name : kAnimals) {
        const QString animal = QString::fromUtf8(name);
        // An animal may be mentioned in another animal's story. The first record found must
        // therefore carry the legend heading with this animal's name in it.
        const qsizetype record = firstContaining(texts().arrAnimal, animal);
        ASSERT_GE(record, 0) << name;
        EXPECT_TRUE(texts().arrAnimal[record].contains(QStringLiteral("“") + animal + QStringLiteral("”字的传说："))) << name;
    }
    clsDate engine;
    // Whatever name the engine gives for a year has to occur in some animal record, or that year
    // would find no text.
    for (int year = 1900; year <= 2100; ++year)
        EXPECT_GE(firstContaining(texts().arrAnimal, QString::fromStdString(engine.YearAttribute(year))), 0);
}

TEST(Collections, DaysOfTheMonth) {
    for (int d = 1; d <= 31; ++d) {
        // Records are stored from index 0, so day d is at d - 1.
        const QString record = texts().arrDayNum.value(d - 1);
        EXPECT_TRUE(record.startsWith(QStringLiteral("%1日出生的人").arg(d))) << d;
        const qsizetype body = record.size() - QStringLiteral("%1日出生的人").arg(d).size();
        EXPECT_GE(body, 100) << d;
        EXPECT_LE(body, 300) << d;
    }
}

// With the real collections, every date of the window's years composes every section.
TEST(Collections, EveryDateComposesCompleteInformation) {
    clsDate date;
    for (const Date& d : leapYear()) {
        // 2024 is a leap year, so 29 February is a valid date, and its lunar new year lets one
        // pass cover two animals.
        const QString text = composeDayInfo(2024, d.month, d.day, texts());
        const QString sign = QString::fromStdString(date.Constellation(d.month, d.day));
        // The separator stored in the flower record has to come out as CR LF between the date line
        // and the first label.
        EXPECT_TRUE(text.contains(QStringLiteral("生日花语 - ") + key(d) + QStringLiteral("出生的人：\r\n【生日花】")))
            << key(d).toStdString();
        EXPECT_TRUE(text.contains(sign + QStringLiteral("座的生日(") + key(d))) << key(d).toStdString();
        EXPECT_TRUE(text.contains(sign + QStringLiteral("座人的资料：\r\n"))) << key(d).toStdString();
        EXPECT_TRUE(text.contains(sign + QStringLiteral("座的男人和女人\r\n"))) << key(d).toStdString();
        // The animal of the lunar year: the rabbit until lunar new year on 10 February.
        const QString animal = (d.month == 1 || (d.month == 2 && d.day < 10)) ? QStringLiteral("兔")
                                                                              : QStringLiteral("龙");
        EXPECT_TRUE(text.contains(QStringLiteral("属相：") + animal + QStringLiteral("\r\n“") + animal))
            << key(d).toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        // Neither the two-character separator nor the $ between profile parts may reach the
        // finished text.
        EXPECT_FALSE(text.contains(QStringLiteral("\\n")));
        EXPECT_FALSE(text.contains(u'$'));
    }
}
