// Where the window system really has a top-level window, asked of it directly. Qt keeps
// the position it asked for when a window manager places XWayland windows itself
// (weston's does) without telling the client, so its own geometry cannot show that.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>

#include <optional>

class QWidget;

// The top-left of the window's client area on the X server, in the widget's pixels;
// nothing on other platforms or for a window not created yet.
std::optional<QPoint> serverPosition(const QWidget& window);

// The window's client size and the window manager's frame round it (_NET_FRAME_EXTENTS),
// in the X server's own pixels; nothing on other platforms, for a window not created yet
// or one the window manager has not framed.
struct ServerFrame {
    QSize client;
    QMargins frame;
};
std::optional<ServerFrame> serverFrame(const QWidget& window);
