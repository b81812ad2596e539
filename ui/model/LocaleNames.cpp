/*
 * Names a weekday in Chinese, turning a Sunday-first number into Qt's Monday-first one.
 */
#include "LocaleNames.h"

#include <QLocale>

namespace {

QLocale namesLocale() {
    QLocale user;
    if (user.language() == QLocale::Chinese)
        return user;
    return QLocale(QLocale::Chinese, QLocale::China);
}

}  // namespace

namespace LocaleNames {

QString weekdayName(int weekday) {
    // Numbers outside the week get an empty string; 4, Wednesday, becomes Qt's 3.
    if (weekday < 1 || weekday > 7)
        return {};
    // Qt counts 1 = Monday .. 7 = Sunday.
    return namesLocale().dayName(weekday == 1 ? 7 : weekday - 1, QLocale::LongFormat);
}

}  // namespace LocaleNames
