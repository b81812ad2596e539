/*
 * Asks the X server for a window's place over a short-lived connection: one round trip finds the
 * window's root, a second translates its origin to that root, and a failure at either gives
 * nullopt.
 */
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
    // The created check comes before winId(), which would otherwise create the native window as a
    // side effect.
    if (QGuiApplication::platformName() != QLatin1StringView("xcb") || !window.windowHandle() ||
        !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    // A connection of its own to the display Qt uses, for two round trips now and then:
    // nothing of Qt's own connection or of the application object is touched.
    const auto disconnect = [](xcb_connection_t* c) { xcb_disconnect(c); };
    const std::unique_ptr<xcb_connection_t, decltype(disconnect)> connection(
        xcb_connect(nullptr, nullptr), disconnect);
    // xcb_connect reports failure by an error state, not by null, and even a failed connection
    // needs the deleter's disconnect.
    if (!connection || xcb_connection_has_error(connection.get()))
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const auto free = [](void* reply) { std::free(reply); };
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(free)> tree(
        xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), id), nullptr),
        free);
    if (!tree)
        return std::nullopt;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(free)> place(
        xcb_translate_coordinates_reply(
            connection.get(), xcb_translate_coordinates(connection.get(), id, tree->root, 0, 0),
            nullptr),
        free);
    if (!place)
        return std::nullopt;
    // The server counts device pixels: at ratio 1.5, a dst_x of 301 gives 200.67, rounded to 201.
    const qreal ratio = window.devicePixelRatioF();
    return QPoint(int(std::lround(place->dst_x / ratio)), int(std::lround(place->dst_y / ratio)));
}
#else
// Without XCB in the build, no position is ever known.
std::optional<QPoint> serverPosition(const QWidget&) {
    return std::nullopt;
}
#endif
