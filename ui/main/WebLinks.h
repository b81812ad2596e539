// The two web pages of the program's maker and how the main window opens them. Their
// addresses are build settings (CMake cache variables CALENDAR_HOME_PAGE_URL and
// CALENDAR_UPDATE_URL).
#pragma once

#include <QUrl>

#include <functional>

class QWidget;

namespace WebLinks {
struct Addresses {
    QUrl homePage; // 访问官网
    QUrl update;   // 版本更新
};

QUrl homePageUrl(); // strHomePageUrl: the maker's home page
QUrl updateUrl();   // strUpdateUrl: the newest installer

// Only complete web addresses are handed on; a build setting with any other scheme
// (file:, javascript:, a bare path) must not start some other handler.
bool isOpenable(const QUrl& url);

// Hands an openable `url` to `openUrl` (the desktop's handler). `window` is minimized only
// once the handler has taken the address; when it cannot, the user is told so in a box
// over `window`, which stays as it is.
void open(QWidget& window, const QUrl& url, const std::function<bool(const QUrl&)>& openUrl);
} // namespace WebLinks
