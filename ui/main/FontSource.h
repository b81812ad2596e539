// The installed fonts, as the font chooser lists them: a count and a name per index.
// Tests list fonts of their own.
#pragma once

#include <QString>
#include <QStringList>

class FontSource {
public:
    virtual ~FontSource() = default;
    virtual int count() const = 0;
    virtual QString name(int index) const = 0;
};

// The families the system reports, read once when the object is made.
class SystemFonts final : public FontSource {
public:
    SystemFonts();
    int count() const override { return int(families_.size()); }
    QString name(int index) const override { return families_.value(index); }

private:
    QStringList families_;
};

// The substitute for "宋体" where it is not installed: SimSun under its Latin name, or
// a serif face for Simplified Chinese (e.g. "Noto Serif CJK SC"), else any face for
// Simplified Chinese. Empty when none of these exists.
QStringList songtiSubstitutes(const QStringList& allFamilies, const QStringList& chineseFamilies);

// Tells Qt what to use for "宋体" when the system lacks it.
void installSongtiSubstitutes();
