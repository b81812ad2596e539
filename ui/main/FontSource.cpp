#include "ui/main/FontSource.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

SystemFonts::SystemFonts() : families_(QFontDatabase::families()) {}

bool SystemFonts::writesSimplifiedChinese(const QString& family) const {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

QStringList songtiSubstitutes(const QStringList& allFamilies, const QStringList& chineseFamilies) {
    QStringList substitutes;
    const auto take = [&substitutes](const QString& family) {
        if (!substitutes.contains(family))
            substitutes << family;
    };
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
    if (QFontDatabase::hasFamily(songti))
        return;
    const QStringList substitutes = songtiSubstitutes(
        QFontDatabase::families(), QFontDatabase::families(QFontDatabase::SimplifiedChinese));
    if (!substitutes.isEmpty())
        QFont::insertSubstitutions(songti, substitutes);
}

QStringList familiesInUse(const QFont& font) {
    QStringList names{font.family(), QFontInfo(font).family(),
                      QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese).familyName()};
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}
