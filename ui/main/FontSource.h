// The installed fonts, as the font chooser lists them: a count and a name per index,
// and whether a family can write Simplified Chinese. Tests list fonts of their own.
#pragma once

#include <QString>
#include <QStringList>

class QFont;

class FontSource {
public:
    virtual ~FontSource() = default;
    virtual int count() const = 0;
    virtual QString name(int index) const = 0;
    // By the font's own writing systems, not by its name; takes a name as listed
    // (with or without a foundry).
    virtual bool writesSimplifiedChinese(const QString& family) const = 0;
};

// The families the system reports, read once when the object is made.
class SystemFonts final : public FontSource {
public:
    SystemFonts();
    int count() const override { return int(families_.size()); }
    QString name(int index) const override { return families_.value(index); }
    bool writesSimplifiedChinese(const QString& family) const override;

private:
    QStringList families_;
};

// The substitutes for "宋体" where it is not installed, best first, the same on every
// machine with the same fonts: SimSun under its Latin names, the Song (Ming) faces
// Debian packages for Simplified Chinese (AR PL UMing CN, Noto Serif CJK SC), any other
// Song/Ming/serif face for Simplified Chinese in name order, else any face for
// Simplified Chinese. Empty when none of these exists.
QStringList songtiSubstitutes(const QStringList& allFamilies, const QStringList& chineseFamilies);

// Tells Qt what to use for "宋体" when the system lacks it.
void installSongtiSubstitutes();

// The names under which `font` is in use, in the order the chooser looks for them: its
// own family, the family the system resolves it to, the family that draws its Simplified
// Chinese (where the resolved one borrows the glyphs).
QStringList familiesInUse(const QFont& font);

// The Simplified Chinese sans face the application's default face falls back on, the
// same on every machine with the same fonts: Noto Sans CJK SC, Source Han Sans SC,
// WenQuanYi Zen Hei, WenQuanYi Micro Hei, else the first Sans/Hei face in name order,
// else the first face in name order. Empty when `chineseFamilies` is.
QString chineseSansFace(const QStringList& chineseFamilies);

// Tells Qt to take that face for the application's default family ("Sans Serif"), as a
// Chinese locale does. Without one fontconfig answers a Latin face and Qt borrows the
// Chinese from a Japanese face, whose forms of the shared characters differ.
void installChineseSansSubstitute();
