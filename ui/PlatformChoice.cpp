/*
 * Works out which Qt platform plugin to start with, or why no window can open. sessionDisplaysOf
 * gathers the environment and the command line into one value, and choosePlatform decides from
 * that value and a callback that tells whether a plugin is installed, so it reads no environment
 * itself. Its answer is a platform name, an error text, or neither, which leaves the choice to Qt.
 * installedPlatformKeys lists the plugins found on disk, and PlatformArguments builds an argument
 * vector that carries a platform name to Qt.
 */
#include "ui/PlatformChoice.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QtGlobal>

#include <algorithm>

namespace {

// The platform names of a QT_QPA_PLATFORM or -platform value, options dropped.
QByteArrayList platformNames(const QByteArray& value) {
    QByteArrayList names;
    for (const QByteArray& entry : value.split(';')) {
        const qsizetype colon = entry.indexOf(':');
        const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed();
        // Blank entries are skipped, so a value like ";" yields no names and choosePlatform goes
        // on to judge the session.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// Matching the beginning also covers variants such as "wayland-egl".
bool startsWithWayland(const QByteArray& name) {
    return name.toLower().startsWith("wayland");
}

// Reached when none of the requested names is installed, so the message lists them all.
QString missingPlugins(const QByteArrayList& names) {
    QStringList shown;
    for (const QByteArray& name : names)
        shown << QString::fromLocal8Bit(name);
    QString text = QStringLiteral("无法启动：所选的图形平台（%1）没有安装相应的 Qt 平台插件。")
                       .arg(shown.join(QStringLiteral("、")));
    if (std::any_of(names.begin(), names.end(), startsWithWayland))
        text += QStringLiteral("Wayland 需要 Debian 软件包 qt6-wayland。");
    return text;
}

QString noDisplay() {
    return QStringLiteral("需要图形会话才能打开窗口（没有设置 DISPLAY 或 WAYLAND_DISPLAY）；"
                          "不开窗口的命令行选项见 chengxing-calendar --help");
}

} // namespace

SessionDisplays sessionDisplaysOf(int argc, const char* const* argv) {
    SessionDisplays session{qgetenv("QT_QPA_PLATFORM"),
                            {},
                            qgetenv("WAYLAND_DISPLAY"),
                            qgetenv("XDG_SESSION_TYPE"),
                            qgetenv("DISPLAY")};
    // Qt takes "-platform NAME" and "--platform NAME"; the last one given counts.
    for (int i = 1; i + 1 < argc; ++i) {
        // The loop stops one short of argc, so an option at the very end, without its value, is
        // ignored. Taking a value also steps over it, so it is not read as an option itself.
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform")
            session.platformArgument = argv[++i];
        else if (argument == "-display" || argument == "--display")
            session.x11Display = argv[++i]; // X11's own option, over DISPLAY
    }
    return session;
}

// The first rule that applies wins: the user's choice, then X11, then Wayland. With
// WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0 the answer is "xcb"; with DISPLAY empty it is "wayland"
// if that plugin is installed, otherwise an error.
PlatformChoice choosePlatform(const SessionDisplays& session,
                              const std::function<bool(const QByteArray&)>& installed) {
    // The user's choice; Qt tries its names in turn, so one that loads is enough.
    const QByteArray asked =
        !session.platformArgument.isEmpty() ? session.platformArgument : session.qpaPlatform;
    if (const QByteArrayList names = platformNames(asked); !names.isEmpty()) {
        if (std::any_of(names.begin(), names.end(), installed))
            return {};
        return {{}, missingPlugins(names)};
    }
    // Either sign is enough, so a session of type "wayland" counts even when WAYLAND_DISPLAY is
    // not set.
    const bool waylandSession =
        !session.waylandDisplay.isEmpty() || session.sessionType.toLower() == "wayland";
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // A console, an SSH session without X forwarding: no display to open a window on.
    if (!waylandSession && session.x11Display.isEmpty())
        return {{}, noDisplay()};
#endif
    if (!waylandSession)
        return {}; // X11, or a platform Qt finds by itself
    if (!session.x11Display.isEmpty())
        return {"xcb", {}}; // XWayland: the pair can be docked
    if (installed("wayland"))
        return {"wayland", {}};
    return {{},
            QStringLiteral("无法启动：这是 Wayland 会话，但没有 X 显示（XWayland 未运行），"
                           "也没有安装 Qt 的 Wayland 平台插件（Debian 软件包 qt6-wayland）。"
                           "请安装 qt6-wayland，或在桌面设置中启用 XWayland。")};
}

// Keys come back in lower case and may repeat when folders overlap. platformNames keeps names as
// typed, so a comparison with these keys has to fold case.
QByteArrayList installedPlatformKeys(const QString& programFolder) {
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                        QStringLiteral("/platforms")};
    const QString pluginPath = qEnvironmentVariable("QT_PLUGIN_PATH");
    for (const QString& folder : pluginPath.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders << folder + QStringLiteral("/platforms");
    // This variable names the folder of the platform plugins itself, so no "/platforms" is added,
    // unlike the other three sources.
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders << own;
    if (!programFolder.isEmpty())
        folders << programFolder + QStringLiteral("/platforms");
    QByteArrayList keys;
    for (const QString& folder : folders) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            // metaData reads the embedded description without loading the plugin. A file that is
            // no Qt plugin gives an empty object and so adds no key.
            const QJsonObject meta = QPluginLoader(file.absoluteFilePath()).metaData();
            for (const QJsonValue key : meta.value(QStringLiteral("MetaData"))
                                            .toObject()
                                            .value(QStringLiteral("Keys"))
                                            .toArray())
                keys << key.toString().toLower().toUtf8();
        }
    }
    return keys;
}

// The option goes right after the program's name, ahead of the user's own arguments: {prog, -x}
// with "xcb" becomes {prog, -platform, xcb, -x}, with argc_ 4. An empty platform leaves the
// arguments as they were.
PlatformArguments::PlatformArguments(int argc, char** argv, const QByteArray& platform) {
    for (int i = 0; i < argc; ++i) {
        strings_.emplace_back(argv[i]);
        if (i == 0 && !platform.isEmpty()) {
            strings_.emplace_back("-platform");
            strings_.emplace_back(platform);
        }
    }
    // The pointers lead into strings_, so they hold only while those strings live unchanged.
    // data() on a non-const QByteArray detaches it first, so writing through a pointer does not
    // reach the caller's platform value.
    for (QByteArray& text : strings_)
        pointers_.push_back(text.data());
    argc_ = int(pointers_.size());
    pointers_.push_back(nullptr); // argv[argc] is null, as the C library gives it
}
