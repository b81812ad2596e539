#include "ui/main/FontSource.h"

#include "ui/FontFamilies.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>

SystemFonts::SystemFonts() : families_(QFontDatabase::families()) {}

bool SystemFonts::writesSimplifiedChinese(const QString& family) const {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

QStringList songtiSubstitutes(const QStringList& allFamilies, const QStringList& chineseFamilies) {
    QStringList substitutes;
    // A face can match both passes, as "Noto Serif CJK SC" does; it keeps its earlier, better
    // place.
    const auto take = [&substitutes](const QString& family) {
        if (!substitutes.contains(family))
            substitutes << family;
    };
    // The known names form the outer loop, so their order ranks the result: a system listing
    // NSimSun before SimSun still gets SimSun first.
    for (const char* known : {"SimSun", "NSimSun", "AR PL UMing CN", "AR PL SungtiL GB",
                              "Noto Serif CJK SC", "Source Han Serif SC"})
        for (const QString& family : allFamilies)
            if (family.compare(QLatin1StringView(known), Qt::CaseInsensitive) == 0)
                take(family);
    // Song/Ming faces are the serif faces of Chinese type; name order keeps the choice
    // independent of the order the system lists its fonts in.
    QStringList others = chineseFamilies;
    others.sort(Qt::CaseInsensitive);
    for (const QString& family : others)
        if (family.contains(QLatin1StringView("Serif"), Qt::CaseInsensitive) ||
            family.contains(QLatin1StringView("Song"), Qt::CaseInsensitive) ||
            family.contains(QLatin1StringView("Ming"), Qt::CaseInsensitive))
            take(family);
    if (substitutes.isEmpty() && !others.isEmpty())
        take(others.first());
    return substitutes;
}

void installSongtiSubstitutes() {
    const QString songti = QStringLiteral("宋体");
    if (fontFamilyInstalled(songti))
        return;
    const QStringList substitutes = songtiSubstitutes(
        QFontDatabase::families(), QFontDatabase::families(QFontDatabase::SimplifiedChinese));
    if (!substitutes.isEmpty())
        QFont::insertSubstitutions(songti, substitutes);
}

QStringList familiesInUse(const QFont& font) {
    QStringList names{font.family(), QFontInfo(font).family(),
                      QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese).familyName()};
    // A raw font that could not be made has an empty family name.
    names.removeAll(QString());
    // Keeps the first of equal names, so the order of preference stands.
    names.removeDuplicates();
    return names;
}

QString chineseSansFace(const QStringList& chineseFamilies) {
    for (const char* known :
         {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei"})
        for (const QString& family : chineseFamilies)
            if (family.compare(QLatin1StringView(known), Qt::CaseInsensitive) == 0)
                return family;
    QStringList sorted = chineseFamilies;
    sorted.sort(Qt::CaseInsensitive);
    // "Sans" and "Hei" rank equally here: of "SimHei" and "Droid Sans Fallback", the latter wins
    // by name.
    for (const QString& family : sorted)
        if (family.contains(QLatin1StringView("Sans"), Qt::CaseInsensitive) ||
            family.contains(QLatin1StringView("Hei"), Qt::CaseInsensitive))
            return family;
    // Unlike first(), value(0) accepts an empty list and gives an empty string.
    return sorted.value(0);
}

void installChineseSansSubstitute() {
    const QString family = QGuiApplication::font().family();
    const QString face = chineseSansFace(QFontDatabase::families(QFontDatabase::SimplifiedChinese));
    if (face.isEmpty() || fontFamilyInstalled(family) ||
        QFont::substitutes(family).contains(face))
        return;
    // Appends, so substitutes registered earlier for the family stay ahead of this face.
    QFont::insertSubstitution(family, face);
}
