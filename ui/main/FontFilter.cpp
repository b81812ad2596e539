/*
 * Prepares font family names for a list to choose from: it rejects unwanted names, strips a
 * bracketed foundry, sorts without duplicates, and finds which entry stands for the font in use.
 * The functions share no state and do not call one another, so the order of filtering, stripping
 * and sorting is the caller's. Names are compared as exact strings unless a rule lowers their case
 * first.
 */
#include "ui/main/FontFilter.h"

#include <algorithm>
#include <array>

namespace {

// Compared with the name in lower case.
constexpr std::array<const char*, 27> kDropped = {"wingdings",
                                                  "wingdings 2",
                                                  "wingdings 3",
                                                  "webdings",
                                                  "symbol",
                                                  "simplified arabic bold",
                                                  "simplified arabic fixed",
                                                  "simplified arabic",
                                                  "rod",
                                                  "pmingliu",
                                                  "pmingliu-extb",
                                                  "narkisim",
                                                  "mv boli",
                                                  "mt extra",
                                                  "ms reference sans serif",
                                                  "ms reference specialty",
                                                  "ms outlook",
                                                  "ms mincho",
                                                  "ms pmincho",
                                                  "ms gothic",
                                                  "ms pgothic",
                                                  "ms ui gothic",
                                                  "aharoni",
                                                  "arabic typesetting",
                                                  "arabic transparent",
                                                  "bookshelf symbol 7",
                                                  "david"};

// Only the plain face of a family: a longer name starting with it is a variant.
bool isVariantOf(const QString& name, const QString& lower, QLatin1StringView family) {
    // With the family "arial", "Arial" itself has the same length and is kept, while "Arial Black"
    // counts as a variant.
    return name.size() != family.size() && lower.startsWith(family);
}

} // namespace

// Each rule can only reject, so their order does not affect the result; what matters is whether a
// rule tests the lowered name or the name as written.
bool fontPassesFilter(const QString& name) {
    const QString lower = name.toLower();
    for (const char* dropped : kDropped)
        if (lower == QLatin1StringView(dropped))
            return false;
    if (isVariantOf(name, lower, QLatin1StringView("times new roman")) ||
        isVariantOf(name, lower, QLatin1StringView("arial")) ||
        isVariantOf(name, lower, QLatin1StringView("courier new")))
        return false;
    // A prefix test, so longer names such as "MingLiU_HKSCS" go too. "PMingLiU" does not start
    // this way and needs its own entries in the table.
    if (lower.startsWith(QLatin1StringView("mingliu")))
        return false;
    // The remaining rules look at the name as written, so "Ms…" and "…bold" pass.
    if (name.startsWith(u'@'))
        return false;
    if (name.startsWith(QStringLiteral("方正")) || name.startsWith(QStringLiteral("华文")))
        return false;
    if (name.endsWith(QLatin1StringView("Bold")) || name.endsWith(QLatin1StringView("-18030")))
        return false;
    if (name.startsWith(QLatin1StringView("MS")))
        return false;
    return true;
}

QString familyWithoutFoundry(const QString& name) {
    const QString trimmed = name.trimmed();
    if (!trimmed.endsWith(u']'))
        return trimmed;
    // The last " [" is taken, so "Song [a] [b]" loses only "[b]". A name that is nothing but a
    // bracket, such as "[a]", has no match and is returned whole.
    const qsizetype open = trimmed.lastIndexOf(QLatin1StringView(" ["));
    return open > 0 ? trimmed.left(open).trimmed() : trimmed;
}

QStringList sortedFamilies(QStringList names) {
    // Case only breaks ties, which puts identical names next to each other as std::unique needs.
    // Without the second comparison "Arial", "arial", "Arial" could stay in that order and keep
    // the duplicate. Names differing in case both remain.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The order of namesInUse sets the preference: with "A", "B" listed and "X", "B", "A" in use, the
// result is 1, for "B". The match is case-sensitive, and -1 means that none is listed.
int shownFamilyIndex(const QStringList& listed, const QStringList& namesInUse) {
    for (const QString& name : namesInUse)
        if (const qsizetype at = listed.indexOf(name); at >= 0)
            return int(at);
    return -1;
}
