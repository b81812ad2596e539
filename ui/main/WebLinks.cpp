/*
 * Builds the two build-time addresses as URLs and opens one through the handler passed in. An
 * address that isOpenable refuses is dropped without a message; otherwise the handler's answer
 * decides between minimizing the window and warning the user.
 */
#include "ui/main/WebLinks.h"

#include <QMessageBox>
#include <QWidget>

#ifndef CALENDAR_HOME_PAGE_URL
#error "CALENDAR_HOME_PAGE_URL comes from the build settings"
#endif
#ifndef CALENDAR_UPDATE_URL
#error "CALENDAR_UPDATE_URL comes from the build settings"
#endif

QUrl WebLinks::homePageUrl() {
    // Strict parsing makes a malformed address an invalid QUrl, which isOpenable then refuses.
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

void WebLinks::open(QWidget& window, const QUrl& url,
                    const std::function<bool(const QUrl&)>& openUrl) {
    if (!isOpenable(url))
        return;
    if (openUrl(url)) {
        // The other state bits are kept, so a maximized window comes back maximized.
        window.setWindowState((window.windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, window.windowTitle(),
                        QStringLiteral("无法打开网址：\n%1\n\n请检查系统是否设置了默认浏览器。")
                            .arg(url.toDisplayString()),
                        QMessageBox::Ok, &window);
    box->setObjectName(QStringLiteral("webLinkFailed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Returns immediately, so the box lives on the heap and deletes itself when closed.
    box->open();
}
