// The day-information text, composed without a window.
#include "ui/info/DayInfo.h"

#include <gtest/gtest.h>

namespace {

const QString kSep(35, QLatin1Char('='));

// A small set of collections: records for 1 January, 1 May and 1 November (the key
// 1月1日 is also inside 11月1日), one sign and two animals.
TextCollections fixture() {
    TextCollections t;
    t.arrBirthday = {QStringLiteral("摩蝎座的生日(1月1日)：元旦生人"),
                     QStringLiteral("金牛座的生日(5月1日)：五一生人"),
                     QStringLiteral("天蝎座的生日(11月1日)：十一月生人"), QString()};
    t.arrFlower = {QStringLiteral("1月1日出生的人：\\n【生日花】雪莲"),
                   QStringLiteral("5月1日出生的人：\\n【生日花】铃兰\\n【花语】幸福"),
                   QStringLiteral("11月1日出生的人：\\n【生日花】菊花")};
    for (int d = 1; d <= 31; ++d)
        t.arrDayNum << QStringLiteral("%1日出生的人：第%1天").arg(d);
    t.arrSignInfo = {QStringLiteral("金牛座人的资料：$星座优点：$踏实")};
    t.arrSignLove = {QStringLiteral("金牛座的男人和女人\\n男\\n女")};
    t.arrAnimal = {QStringLiteral("鼠\\n“鼠”字的传说：\\n故事"), QStringLiteral("龙\\n“龙”字的传说：\\n腾云")};
    return t;
}

QString compose(int y, int m, int d, const TextCollections& texts) {
    return composeDayInfo(y, m, d, texts);
}

QStringList linesOf(const QString& text) { return text.split(QStringLiteral("\r\n")); }

}  // namespace

TEST(DayInfo, WholeTextWithEveryLookupFound) {
    const QString text = compose(2024, 5, 1, fixture());
    const QStringList expected = {
        kSep,
        QStringLiteral("日程信息 (2024年5月1日)"),
        kSep,
        QStringLiteral("年份：中华人民共和国成立七十五周年"),
        QStringLiteral("公历：2024年5月1日 星期三"),
        QStringLiteral("农历：甲辰(龙)年三月廿三"),
        kSep,
        QStringLiteral("公历节日："),
        QStringLiteral("劳动节 "),
        QStringLiteral("农历节日："),
        QString(),
        kSep,
        QStringLiteral("黄历：（宜忌、神煞据通书）"),
        QStringLiteral("干支：甲辰年 戊辰月 乙丑日（立春换年，交节换月）"),
        QStringLiteral("纳音：覆灯火（年） 海中金（日）"),
        QStringLiteral("时辰：丙子 丁丑 戊寅 己卯 庚辰 辛巳 壬午 癸未 甲申 乙酉 丙戌 丁亥（23时起为次日子时）"),
        QStringLiteral("建除：收日"),
        QStringLiteral("值神：玄武（黑道日）"),
        QStringLiteral("冲煞：冲羊(己未) 煞东"),
        QStringLiteral("宜：祭祀 修门 取渔 纳财 纳畜 馀事勿取"),
        QStringLiteral("忌：嫁娶 入宅"),
        QStringLiteral("吉神宜趋：天恩 不将 益后"),
        QStringLiteral("凶煞宜忌：河魁 五虚 元武"),
        QStringLiteral("胎神占方：碓磨厕 外东南"),
        QStringLiteral("彭祖百忌：乙不栽植千株不长 丑不冠带主不还乡"),
        QStringLiteral("值宿：轸宿（水） 吉"),
        QStringLiteral("物候：戴胜降于桑"),
        kSep,
        QStringLiteral("1日出生的人：第1天"),
        kSep,
        QStringLiteral("生日花语 - 5月1日出生的人："),
        QStringLiteral("【生日花】铃兰"),
        QStringLiteral("【花语】幸福"),
        kSep,
        QStringLiteral("星座：金牛座(阴性、地象星座，守护行星：金星)"),
        QStringLiteral("金牛座的生日(5月1日)：五一生人"),
        QString(),  // one empty line after the birthday
        QStringLiteral("金牛座人的资料："),
        QStringLiteral("星座优点："),
        QStringLiteral("踏实"),
        QString(),
        QString(),  // two after the profile
        QStringLiteral("金牛座的男人和女人"),
        QStringLiteral("男"),
        QStringLiteral("女"),
        kSep,
        QStringLiteral("属相：龙"),
        QStringLiteral("“龙”字的传说："),
        QStringLiteral("腾云"),
        QString(),  // the text ends with CR LF
    };
    EXPECT_EQ(linesOf(text), expected);
}

TEST(DayInfo, MissingRecordsLeaveNoPlaceholder) {
    // 2 January: no birthday, flower, profile or love record; the animal is missing too.
    TextCollections texts = fixture();
    texts.arrAnimal.clear();
    const QString text = compose(2023, 1, 2, texts);
    EXPECT_TRUE(text.contains(QStringLiteral("生日花语 - ") + kSep + QStringLiteral("\r\n星座：摩蝎座(")));
    EXPECT_TRUE(text.contains(QStringLiteral("守护行星：土星)\r\n\r\n") + kSep + QStringLiteral("\r\n属相：")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("属相：")));
}

TEST(DayInfo, FirstMatchingRecordWins) {
    // 1 January finds its own record, not the 11月1日 one that also contains 1月1日.
    const QString jan = compose(2023, 1, 1, fixture());
    EXPECT_TRUE(jan.contains(QStringLiteral("元旦生人")));
    EXPECT_TRUE(jan.contains(QStringLiteral("【生日花】雪莲")));
    EXPECT_FALSE(jan.contains(QStringLiteral("十一月生人")));
    const QString nov = compose(2023, 11, 1, fixture());
    EXPECT_TRUE(nov.contains(QStringLiteral("十一月生人")));
    EXPECT_TRUE(nov.contains(QStringLiteral("【生日花】菊花")));
}

TEST(DayInfo, CalendarFactsBlock) {
    struct Case {
        int y, m, d;
        QStringList lines;  // from line 4 of the text: era, dates, festivals, solar term
    } cases[] = {
        {2020, 5, 24,
         {"年份：中华人民共和国成立七十一周年", "公历：2020年5月24日 星期日", "农历：庚子(鼠)年闰四月初二",
          kSep, "公历节日：", " ", "农历节日：", "", kSep}},
        // Still the lunar year 癸卯 of the rabbit, though the Gregorian year is 2024.
        {2024, 1, 15,
         {"年份：中华人民共和国成立七十五周年", "公历：2024年1月15日 星期一", "农历：癸卯(兔)年腊月初五",
          kSep, "公历节日：", " ", "农历节日：", "", kSep}},
        {2024, 2, 10,
         {"年份：中华人民共和国成立七十五周年", "公历：2024年2月10日 星期六", "农历：甲辰(龙)年正月初一",
          kSep, "公历节日：", "国际气象节 ", "农历节日：", "春节", kSep}},
        {2024, 2, 9,
         {"年份：中华人民共和国成立七十五周年", "公历：2024年2月9日 星期五", "农历：癸卯(兔)年腊月三十",
          kSep, "公历节日：", " ", "农历节日：", "除夕", kSep}},
        {2023, 5, 14,
         {"年份：中华人民共和国成立七十四周年", "公历：2023年5月14日 星期日", "农历：癸卯(兔)年三月廿五",
          kSep, "公历节日：", " 国际母亲节", "农历节日：", "", kSep}},
        {2024, 9, 17,
         {"年份：中华人民共和国成立七十五周年", "公历：2024年9月17日 星期二", "农历：甲辰(龙)年八月十五",
          kSep, "公历节日：", " ", "农历节日：", "中秋节", kSep}},
        {2024, 3, 11,
         {"年份：中华人民共和国成立七十五周年", "公历：2024年3月11日 星期一", "农历：甲辰(龙)年二月初二",
          kSep, "公历节日：", " ", "农历节日：", "龙抬头", kSep}},
        {2025, 1, 22,
         {"年份：中华人民共和国成立七十六周年", "公历：2025年1月22日 星期三", "农历：甲辰(龙)年腊月廿三",
          kSep, "公历节日：", " ", "农历节日：", "北方小年", kSep}},
        // The week rule of 国际和平日 ended in 2001, the day of 21 September began in 2002.
        {2001, 9, 18,
         {"年份：中华人民共和国成立五十二周年", "公历：2001年9月18日 星期二", "农历：辛巳(蛇)年八月初二",
          kSep, "公历节日：", "九·一八事变纪念日 国际和平日", "农历节日：", "", kSep}},
        {2024, 2, 19,
         {"年份：中华人民共和国成立七十五周年", "公历：2024年2月19日 星期一", "农历：甲辰(龙)年正月初十",
          kSep, "公历节日：", " ", "农历节日：", "", "节气：雨水 12:13", kSep}},
        {2017, 12, 22,
         {"年份：中华人民共和国成立六十八周年", "公历：2017年12月22日 星期五", "农历：丁酉(鸡)年冬月初五",
          kSep, "公历节日：", " ", "农历节日：", "", "节气：冬至 00:28", kSep}},  // 00:27:57
        {2020, 6, 21,
         {"年份：中华人民共和国成立七十一周年", "公历：2020年6月21日 星期日", "农历：庚子(鼠)年五月初一",
          kSep, "公历节日：", " 父亲节", "农历节日：", "", "节气：夏至 05:44", kSep}},  // 05:43:41
        // The term's time rounded to the nearest minute: 21:58:59.9 is 21:59. An instant in
        // the last half minute of its day stays on it: 23:59:56 shows 23:59, not 00:00.
        {2026, 3, 5,
         {"年份：中华人民共和国成立七十七周年", "公历：2026年3月5日 星期四", "农历：丙午(马)年正月十七",
          kSep, "公历节日：", "学雷锋纪念日 ", "农历节日：", "", "节气：惊蛰 21:59", kSep}},
        {1979, 1, 20,
         {"年份：中华人民共和国成立三十周年", "公历：1979年1月20日 星期六", "农历：戊午(马)年腊月廿二",
          kSep, "公历节日：", " ", "农历节日：", "", "节气：大寒 23:59", "大寒在子夜前后，各家历表或差一日",
          kSep}},
        {2099, 3, 20,
         {"年份：中华人民共和国成立一百五十周年", "公历：2099年3月20日 星期五", "农历：己未(羊)年二月廿九",
          kSep, "公历节日：", " ", "农历节日：", "", "节气：春分 15:18", kSep}},  // 15:17:42
        // A month start or a term next to midnight is named as disputed on both days.
        {2057, 9, 28,
         {"年份：中华人民共和国成立一百零八周年", "公历：2057年9月28日 星期五", "农历：丁丑(牛)年八月三十",
          kSep, "公历节日：", "孔子诞辰 ", "农历节日：", "", "此月朔在子夜前后，各家历表或差一日", kSep}},
        {2057, 9, 29,
         {"年份：中华人民共和国成立一百零八周年", "公历：2057年9月29日 星期六", "农历：丁丑(牛)年九月初一",
          kSep, "公历节日：", " ", "农历节日：", "", "此月朔在子夜前后，各家历表或差一日", kSep}},
        {2084, 3, 19,
         {"年份：中华人民共和国成立一百三十五周年", "公历：2084年3月19日 星期日", "农历：甲辰(龙)年二月十三",
          kSep, "公历节日：", " ", "农历节日：", "", "节气：春分 23:59", "春分在子夜前后，各家历表或差一日", kSep}},
        {2084, 3, 20,
         {"年份：中华人民共和国成立一百三十五周年", "公历：2084年3月20日 星期一", "农历：甲辰(龙)年二月十四",
          kSep, "公历节日：", " ", "农历节日：", "", "春分在子夜前后，各家历表或差一日", kSep}},
        {2000, 1, 1,
         {"年份：千禧年", "公历：2000年1月1日 星期六", "农历：己卯(兔)年冬月廿五", kSep, "公历节日：",
          "元旦 ", "农历节日：", "", kSep}},
        {1901, 1, 1,
         {"年份：清朝光绪二十七年", "公历：1901年1月1日 星期二", "农历：庚子(鼠)年冬月十一", kSep,
          "公历节日：", "元旦 ", "农历节日：", "", kSep}},
    };
    for (const Case& c : cases) {
        const QStringList lines = linesOf(compose(c.y, c.m, c.d, fixture()));
        ASSERT_GE(lines.size(), 12);
        EXPECT_EQ(lines[1], QStringLiteral("日程信息 (%1年%2月%3日)").arg(c.y).arg(c.m).arg(c.d));
        EXPECT_EQ(lines.mid(3, c.lines.size()), c.lines)
            << c.y << "-" << c.m << "-" << c.d << ": "
            << lines.mid(3, c.lines.size()).join(u'|').toStdString();
    }
}

// "距今天" follows the date lines, counted in calendar days from today.
TEST(DayInfo, DaysFromToday) {
    const QDate today(2024, 2, 14);
    struct Case {
        QDate day;
        QString words;
    } cases[] = {
        {today, "今天"},
        {{2024, 2, 13}, "1天前"},
        {{2024, 2, 15}, "1天后"},
        {today.addDays(10000), "10000天后"},  // 2051-07-02
        {{1901, 1, 1}, "44969天前"},
        {{2024, 3, 1}, "16天后"},  // over 29 February
    };
    for (const Case& c : cases) {
        EXPECT_EQ(daysFromToday(c.day, today), c.words) << c.day.toString(Qt::ISODate).toStdString();
        const QStringList lines = linesOf(composeDayInfo(c.day.year(), c.day.month(), c.day.day(),
                                                         fixture(), nullptr, today));
        ASSERT_GE(lines.size(), 8);
        EXPECT_EQ(lines[6], QStringLiteral("距今天：") + c.words);  // after 年份, 公历, 农历
        EXPECT_EQ(lines[7], kSep);
    }
    EXPECT_EQ(today.addDays(10000), QDate(2051, 7, 2));
    // Without a lunar line it follows the Gregorian one; without a today there is none.
    const QStringList far = linesOf(composeDayInfo(2200, 6, 1, fixture(), nullptr, today));
    EXPECT_EQ(far[5], QStringLiteral("距今天：64390天后"));
    EXPECT_FALSE(compose(2024, 2, 14, fixture()).contains(QStringLiteral("距今天")));
}

TEST(DayInfo, DateOutsideTheTablesStillComposes) {
    for (int year : {1850, 2101, 2200, 9999}) {
        const QString text = compose(year, 6, 1, fixture());
        EXPECT_FALSE(text.contains(QStringLiteral("农历："))) << year;
        EXPECT_TRUE(text.contains(QStringLiteral("公历：%1年6月1日 ").arg(year))) << year;
        EXPECT_EQ(text.contains(QStringLiteral("儿童节")), year >= 1950) << year;  // held since 1950
        EXPECT_TRUE(text.contains(QStringLiteral("属相："))) << year;
    }
    // Not even a day number: only the plain facts.
    const QString far = compose(12000, 6, 1, fixture());
    EXPECT_TRUE(far.contains(QStringLiteral("公历：12000年6月1日 \r\n")));
}

TEST(DayInfo, MainWindowCaption) {
    EXPECT_EQ(mainWindowCaption(QStringLiteral("2024年2月10日 星期六")),
              QStringLiteral("澄星万年历 - [2024年2月10日 星期六]"));
}

TEST(DayInfo, SplitRecords) {
    struct Case {
        QString text;
        QStringList records;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n", {"a", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb\r\nc", {"a\nb", "c"}},  // a lone LF stays in its record
        {"a\rb", {"a\rb"}},
        {QString::fromLatin1("x\0y", 3), {QString::fromLatin1("x\0y", 3)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitRecords(c.text), c.records) << c.text.toStdString();
}
