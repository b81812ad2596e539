// The two web pages of the program's maker. Their addresses are build settings
// (CMake cache variables CALENDAR_HOME_PAGE_URL and CALENDAR_UPDATE_URL).
#pragma once

#include <QUrl>

namespace WebLinks {
QUrl homePageUrl(); // strHomePageUrl: the maker's home page
QUrl updateUrl();   // strUpdateUrl: the newest installer

// Only complete web addresses are handed on; a build setting with any other scheme
// (file:, javascript:, a bare path) must not start some other handler.
bool isOpenable(const QUrl& url);
} // namespace WebLinks
