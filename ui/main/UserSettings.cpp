/*
 * Moves three values between a UserSettings and a QSettings under fixed keys. Reading starts from
 * the struct's defaults and replaces only what is stored in a usable form, which is why readBool
 * gets the present value as its fallback.
 */
#include "ui/main/UserSettings.h"

#include <QSettings>

namespace {

const QString kGridFont = QStringLiteral("grid/font");
const QString kEnlarged = QStringLiteral("window/enlarged");
const QString kInfoShown = QStringLiteral("window/infoShown");

// Only a stored boolean or the words true/false count; QVariant would take any other
// text as true.
bool readBool(const QSettings& settings, const QString& key, bool fallback) {
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // An INI file gives booleans back as text, so " TRUE " counts as true while "1" or a missing
    // key ends at the fallback.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1StringView("true"))
        return true;
    if (text == QLatin1StringView("false"))
        return false;
    return fallback;
}

} // namespace

UserSettings readUserSettings(const QSettings& settings) {
    UserSettings values;
    if (settings.status() != QSettings::NoError)
        return values;
    const QVariant font = settings.value(kGridFont);
    if (font.typeId() == QMetaType::QString)
        values.gridFont = font.toString().trimmed();
    values.enlarged = readBool(settings, kEnlarged, values.enlarged);
    values.infoShown = readBool(settings, kInfoShown, values.infoShown);
    return values;
}

void writeUserSettings(QSettings& settings, const UserSettings& values) {
    settings.setValue(kGridFont, values.gridFont);
    settings.setValue(kEnlarged, values.enlarged);
    settings.setValue(kInfoShown, values.infoShown);
    // Writes at once rather than when the event loop or the destructor gets to it.
    settings.sync();
}
