// Which of Qt's window-system platforms the program asks for, decided before the
// QApplication is made. On a Wayland session with XWayland there, X11 (xcb) is asked for:
// only there can the information window be placed beside the main window. With native
// Wayland alone the pair runs as one window. The user's own choice (QT_QPA_PLATFORM,
// -platform) stays theirs; a platform that cannot be loaded is said plainly instead of
// Qt's abort.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What the session offers, as read from the environment and the command line.
struct SessionDisplays {
    QByteArray qpaPlatform;      // QT_QPA_PLATFORM: "name[:options][;name...]"
    QByteArray platformArgument; // the value of -platform on the command line
    QByteArray waylandDisplay;   // WAYLAND_DISPLAY
    QByteArray sessionType;      // XDG_SESSION_TYPE
    QByteArray x11Display;       // DISPLAY
};
SessionDisplays sessionDisplaysOf(int argc, const char* const* argv);

struct PlatformChoice {
    QByteArray platform; // what to ask Qt for; empty: Qt's own choice
    QString failure;     // not empty: no platform can start, and why (the program ends)
};
// `installed` tells whether Qt has a platform plugin of that key (case as given).
PlatformChoice choosePlatform(const SessionDisplays& session,
                              const std::function<bool(const QByteArray&)>& installed);

// The keys of the platform plugins Qt can load: in Qt's plugin folder, QT_PLUGIN_PATH,
// QT_QPA_PLATFORM_PLUGIN_PATH and `programFolder`'s "platforms". Read from the plugins'
// metadata, without loading them; in lower case, as Qt matches them.
QByteArrayList installedPlatformKeys(const QString& programFolder);

// The command line with "-platform NAME" added after the program's name when a platform
// was chosen. It owns the strings; argv() stays valid as long as it lives.
class PlatformArguments {
public:
    PlatformArguments(int argc, char** argv, const QByteArray& platform);
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<QByteArray> strings_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};
