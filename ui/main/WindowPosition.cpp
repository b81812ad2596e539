#include "ui/main/WindowPosition.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef CALENDAR_HAVE_XCB
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

std::optional<QPoint> serverPosition(const QWidget& window) {
    // Not while the application is being made or taken down: it is no QGuiApplication yet
    // or any more.
    if (QCoreApplication::startingUp() || QCoreApplication::closingDown())
        return std::nullopt;
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 =
        application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window.windowHandle() || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    const auto free = [](void* reply) { std::free(reply); };
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr), free);
    if (!tree)
        return std::nullopt;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(free)> place(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, tree->root, 0, 0), nullptr),
        free);
    if (!place)
        return std::nullopt;
    const qreal ratio = window.devicePixelRatioF();
    return QPoint(int(std::lround(place->dst_x / ratio)), int(std::lround(place->dst_y / ratio)));
}
#else
std::optional<QPoint> serverPosition(const QWidget&) {
    return std::nullopt;
}
#endif
