#include "ui/FontFamilies.h"

#include <QSet>

#ifdef CALENDAR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#else
#include <QFontDatabase>
#endif

namespace {
#ifdef CALENDAR_HAVE_FONTCONFIG
// Every family name of every installed face, case-folded. One list of the fonts, where
// asking Qt name by name resolves each name through fontconfig's substitution rules,
// which costs more than listing every font.
QSet<QString> listFamilies() {
    QSet<QString> names;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* fonts = FcFontList(nullptr, all, wanted)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch;
                 ++n)
                names.insert(QString::fromUtf8(reinterpret_cast<const char*>(name)).toCaseFolded());
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(all);
    return names;
}
#endif
} // namespace

bool fontFamilyInstalled(const QString& family) {
#ifdef CALENDAR_HAVE_FONTCONFIG
    static const QSet<QString> installed = listFamilies();
    // Qt names a family several foundries make "Name [foundry]".
    QString name = family.trimmed();
    if (const qsizetype open = name.lastIndexOf(QLatin1StringView(" [")); open > 0 && name.endsWith(u']'))
        name.truncate(open);
    return installed.contains(name.toCaseFolded());
#else
    return QFontDatabase::hasFamily(family);
#endif
}
