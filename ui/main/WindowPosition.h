// Where the window system really has a top-level window, asked of it directly. Qt keeps
// the position it asked for when a window manager places XWayland windows itself
// (weston's does) without telling the client, so its own geometry cannot show that.
#pragma once

#include <QPoint>

#include <optional>

class QWidget;

// The top-left of the window's client area on the X server, in the widget's pixels;
// nothing on other platforms or for a window not created yet.
std::optional<QPoint> serverPosition(const QWidget& window);
