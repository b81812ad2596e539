#include "ui/main/FontSource.h"

#include <QFont>
#include <QFontDatabase>

SystemFonts::SystemFonts() : families_(QFontDatabase::families()) {}

QStringList songtiSubstitutes(const QStringList& allFamilies, const QStringList& chineseFamilies) {
    QStringList substitutes;
    for (const QString& latin : {QStringLiteral("SimSun"), QStringLiteral("NSimSun")})
        if (allFamilies.contains(latin, Qt::CaseInsensitive))
            substitutes << latin;
    // Song/Ming faces are the serif faces of Chinese type.
    for (const QString& family : chineseFamilies)
        if (family.contains(QLatin1StringView("Serif"), Qt::CaseInsensitive) ||
            family.contains(QLatin1StringView("Song"), Qt::CaseInsensitive) ||
            family.contains(QLatin1StringView("Ming"), Qt::CaseInsensitive))
            if (!substitutes.contains(family))
                substitutes << family;
    if (substitutes.isEmpty() && !chineseFamilies.isEmpty())
        substitutes << chineseFamilies.first();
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
