#include "ui/main/WebLinks.h"

#ifndef CALENDAR_HOME_PAGE_URL
#error "CALENDAR_HOME_PAGE_URL comes from the build settings"
#endif
#ifndef CALENDAR_UPDATE_URL
#error "CALENDAR_UPDATE_URL comes from the build settings"
#endif

QUrl WebLinks::homePageUrl() {
    return QUrl(QStringLiteral(CALENDAR_HOME_PAGE_URL), QUrl::StrictMode);
}

QUrl WebLinks::updateUrl() {
    return QUrl(QStringLiteral(CALENDAR_UPDATE_URL), QUrl::StrictMode);
}

bool WebLinks::isOpenable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() &&
           (scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https")) &&
           !url.host().isEmpty();
}
