/*
 * Checks the scaling variables in the process's own environment and overwrites or removes those
 * out of bounds, with a Chinese warning for each change. The variables are judged independently,
 * so one bad value leaves the others as set. The result travels through the environment, so it
 * takes effect only if Qt has not read the variables yet.
 */
#include "ui/DisplayEnvironment.h"

#include <QByteArray>
#include <QtGlobal>

#include <cmath>

namespace {

bool usableScale(const QByteArray& text) {
    bool ok = false;
    const double factor = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(factor) && factor >= kMinScale && factor <= kMaxScale;
}

// QT_SCREEN_SCALE_FACTORS: "2;1.5" or "HDMI-1=2;DP-1=1", each entry bounded on its own.
QByteArray boundScreenFactors(const QByteArray& list) {
    QList<QByteArray> entries = list.split(';');
    for (QByteArray& entry : entries) {
        // An empty entry stays as it is, so the list keeps its length: "2;;9" becomes "2;;1".
        if (entry.trimmed().isEmpty())
            continue;
        const qsizetype equals = entry.lastIndexOf('=');
        const QByteArray factor = equals >= 0 ? entry.mid(equals + 1) : entry;
        if (!usableScale(factor))
            entry = (equals >= 0 ? entry.left(equals + 1) : QByteArray()) + '1';
    }
    return entries.join(';');
}

QString warning(const char* name, const QByteArray& was, const QString& now) {
    return QStringLiteral("chengxing-calendar：%1=%2 超出范围，%3")
        .arg(QLatin1StringView(name), QString::fromLocal8Bit(was), now);
}

}  // namespace

QStringList boundDisplayEnvironment() {
    QStringList warnings;
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        const QByteArray value = qgetenv("QT_SCALE_FACTOR");
        if (!usableScale(value)) {
            qputenv("QT_SCALE_FACTOR", "1");
            warnings << warning("QT_SCALE_FACTOR", value, QStringLiteral("按 1 计"));
        }
    }
    if (qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS")) {
        const QByteArray value = qgetenv("QT_SCREEN_SCALE_FACTORS");
        const QByteArray bounded = boundScreenFactors(value);
        // split and join give an untouched list back unchanged, so a difference means that an
        // entry was replaced.
        if (bounded != value) {
            qputenv("QT_SCREEN_SCALE_FACTORS", bounded);
            warnings << warning("QT_SCREEN_SCALE_FACTORS", value,
                                QStringLiteral("按 %1 计").arg(QString::fromLocal8Bit(bounded)));
        }
    }
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        const QByteArray value = qgetenv("QT_FONT_DPI");
        bool ok = false;
        const int dpi = value.trimmed().toInt(&ok);
        // Only a whole number passes: "96.5" fails toInt and is dropped like 0 or 2000.
        if (!ok || dpi < kMinFontDpi || dpi > kMaxFontDpi) {
            qunsetenv("QT_FONT_DPI");
            warnings << warning("QT_FONT_DPI", value, QStringLiteral("按屏幕自身的分辨率"));
        }
    }
    return warnings;
}
