/*
 * Turns one day's almanac record into Chinese text at three sizes: a full section, a three-line
 * summary and a single mark. Each public function fetches the record afresh through almanacOn and
 * returns an empty result when there is none, so nothing is kept between calls. The section is
 * assembled as UTF-8 bytes, the summary as QString pieces.
 */
#include "AlmanacText.h"

#include "engine/almanac.h"
#include "engine/calendar_days.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace {

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Only the year is checked here, before the day number is computed; month and day are passed on as
// given.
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
    // Skipping empty parts keeps doubled or trailing spaces from counting as words, which would
    // add a false "…".
    const QStringList words = text(list).split(u' ', Qt::SkipEmptyParts);
    QString shown = words.mid(0, count).join(u' ');
    if (words.size() > count)
        shown += u'…';
    return shown;
}

} // namespace

QString almanacLines(int year, int month, int day, const QString& lineBreak) {
    const std::optional<almanac::Day> a = almanacOn(year, month, day);
    if (!a)
        return {};
    using namespace almanac;
    // Composed in UTF-8 and converted once: the section is redrawn with every day.
    std::string t;
    t.reserve(1024);
    const std::string br = lineBreak.toStdString();
    // The parts are views copied into `t` during the call, so a temporary string among them need
    // only last until the call's statement ends.
    const auto line = [&](std::string_view label, std::initializer_list<std::string_view> parts) {
        t += label;
        for (std::string_view part : parts)
            t += part;
        t += br;
    };
    std::string hours;
    // The inner += yields `hours` itself, so the separator goes in before the name: twelve
    // pillars, eleven spaces, none leading.
    for (int32_t h = 0; h < 12; ++h)
        (hours += h ? " " : "") += pillarName(a->firstHourPillar + h);
    const bool yellow = isYellowPath(a->god);
    line("黄历：（宜忌、神煞据通书）", {});
    line("干支：", {pillarName(a->yearPillar), "年 ", pillarName(a->monthPillar), "月 ",
                   pillarName(a->dayPillar), "日（立春换年，交节换月）"});
    line("纳音：", {naYin(a->yearPillar), "（年） ", naYin(a->dayPillar), "（日）"});
    line("时辰：", {hours, "（23时起为次日子时）"});
    line("建除：", {officerName(a->officer), "日"});
    line("值神：", {godName(a->god), yellow ? "（黄道日）" : "（黑道日）"});
    line("冲煞：", {clashText(a->dayPillar), " 煞", evilDirection(a->dayPillar)});
    line("宜：", {a->yi});
    line("忌：", {a->ji});
    line("吉神宜趋：", {a->goodGods});
    line("凶煞宜忌：", {a->badGods});
    line("胎神占方：", {fetalGod(a->dayPillar)});
    line("彭祖百忌：", {pengZuStem(a->dayPillar), " ", pengZuBranch(a->dayPillar)});
    line("值宿：", {mansionName(a->mansion), "宿（", mansionLuminary(a->mansion), "） ",
                   isLuckyMansion(a->mansion) ? "吉" : "凶"});
    // An empty text means the day is outside that period, and the whole line is dropped rather
    // than left as a bare label.
    if (const std::string nine = nineText(*a); !nine.empty())
        line("数九：", {nine});
    if (const std::string heat = heatText(*a); !heat.empty())
        line("三伏：", {heat});
    line("物候：", {phenologyName(a->phenology)});
    return QString::fromStdString(t);
}

QStringList almanacTipLines(int year, int month, int day) {
    const std::optional<almanac::Day> a = almanacOn(year, month, day);
    if (!a)
        return {};
    constexpr qsizetype kWords = 3;  // enough to tell two days apart at a glance
    // With five words in 宜, the second line shows the first three followed by "…"; with exactly
    // three, no "…" is added.
    return {text(almanac::pillarName(a->dayPillar)) + QStringLiteral("日 ") +
                text(almanac::officerName(a->officer)) + u' ' + godText(a->god),
            QStringLiteral("宜：") + firstWords(a->yi, kWords),
            QStringLiteral("忌：") + firstWords(a->ji, kWords)};
}

QString heatStartMark(int year, int month, int day) {
    const std::optional<almanac::Day> a = almanacOn(year, month, day);
    // `a` is tested first, since reading the fields of an empty optional is undefined.
    return a && a->heatPeriod == 1 && a->heatDay == 1 ? QStringLiteral("入伏") : QString();
}
