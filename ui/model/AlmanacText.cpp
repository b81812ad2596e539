#include "AlmanacText.h"

#include "engine/almanac.h"
#include "engine/calendar_days.h"

#include <optional>
#include <string_view>

namespace {

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

std::optional<almanac::Day> almanacOn(int year, int month, int day) {
    if (year < calendar_days::kFirstYear || year > calendar_days::kLastYear)
        return std::nullopt;  // beyond the day numbers
    return almanac::dayOf(calendar_days::dayNumber(year, month, day));
}

QString godText(int32_t god) {
    return text(almanac::godName(god)) +
           (almanac::isYellowPath(god) ? QStringLiteral("黄道") : QStringLiteral("黑道"));
}

// The first `count` words of a list, with "…" when it goes on.
QString firstWords(std::string_view list, qsizetype count) {
    const QStringList words = text(list).split(u' ', Qt::SkipEmptyParts);
    QString shown = words.mid(0, count).join(u' ');
    if (words.size() > count)
        shown += u'…';
    return shown;
}

} // namespace

QStringList almanacLines(int year, int month, int day) {
    const std::optional<almanac::Day> a = almanacOn(year, month, day);
    if (!a)
        return {};
    using namespace almanac;
    QStringList hours;
    for (int32_t h = 0; h < 12; ++h)
        hours << text(pillarName(a->firstHourPillar + h));
    QStringList lines = {
        QStringLiteral("黄历：（宜忌、神煞据通书）"),
        QStringLiteral("干支：%1年 %2月 %3日（立春换年，交节换月）")
            .arg(text(pillarName(a->yearPillar)), text(pillarName(a->monthPillar)),
                 text(pillarName(a->dayPillar))),
        QStringLiteral("纳音：%1（年） %2（日）").arg(text(naYin(a->yearPillar)), text(naYin(a->dayPillar))),
        QStringLiteral("时辰：") + hours.join(u' ') + QStringLiteral("（23时起为次日子时）"),
        QStringLiteral("建除：") + text(officerName(a->officer)) + u'日',
        QStringLiteral("值神：%1（%2日）")
            .arg(text(godName(a->god)),
                 isYellowPath(a->god) ? QStringLiteral("黄道") : QStringLiteral("黑道")),
        QStringLiteral("冲煞：%1 煞%2").arg(text(clashText(a->dayPillar)), text(evilDirection(a->dayPillar))),
        QStringLiteral("宜：") + text(a->yi),
        QStringLiteral("忌：") + text(a->ji),
        QStringLiteral("吉神宜趋：") + text(a->goodGods),
        QStringLiteral("凶煞宜忌：") + text(a->badGods),
        QStringLiteral("胎神占方：") + text(fetalGod(a->dayPillar)),
        QStringLiteral("彭祖百忌：%1 %2").arg(text(pengZuStem(a->dayPillar)), text(pengZuBranch(a->dayPillar))),
        QStringLiteral("值宿：%1宿（%2） %3")
            .arg(text(mansionName(a->mansion)), text(mansionLuminary(a->mansion)),
                 isLuckyMansion(a->mansion) ? QStringLiteral("吉") : QStringLiteral("凶")),
    };
    if (const std::string nine = nineText(*a); !nine.empty())
        lines << QStringLiteral("数九：") + text(nine);
    if (const std::string heat = heatText(*a); !heat.empty())
        lines << QStringLiteral("三伏：") + text(heat);
    lines << QStringLiteral("物候：") + text(phenologyName(a->phenology));
    return lines;
}

QStringList almanacTipLines(int year, int month, int day) {
    const std::optional<almanac::Day> a = almanacOn(year, month, day);
    if (!a)
        return {};
    constexpr qsizetype kWords = 3;  // enough to tell two days apart at a glance
    return {text(almanac::pillarName(a->dayPillar)) + QStringLiteral("日 ") +
                text(almanac::officerName(a->officer)) + u' ' + godText(a->god),
            QStringLiteral("宜：") + firstWords(a->yi, kWords),
            QStringLiteral("忌：") + firstWords(a->ji, kWords)};
}
