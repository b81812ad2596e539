/*
 * Asks the X server itself where a window's client area lies and how large it and its frame are.
 * Each call opens a connection of its own, waits for the replies and closes it on return, so the
 * two functions share no state and can be called in either order. A failed step ends in an empty
 * result, as does another platform or a build without XCB.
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
    // winId() would create a native window for a widget that has none, so such a widget is turned
    // away first.
    if (QGuiApplication::platformName() != QLatin1StringView("xcb") || !window.windowHandle() ||
        !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    // A connection of its own to the display Qt uses, for two round trips now and then:
    // nothing of Qt's own connection or of the application object is touched.
    const auto disconnect = [](xcb_connection_t* c) { xcb_disconnect(c); };
    const std::unique_ptr<xcb_connection_t, decltype(disconnect)> connection(
        xcb_connect(nullptr, nullptr), disconnect);
    // xcb_connect reports failure through an error state, not a null pointer, so the null test
    // alone would miss it.
    if (!connection || xcb_connection_has_error(connection.get()))
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const auto free = [](void* reply) { std::free(reply); };
    // The tree is asked for its root only, the origin for the translation below.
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
    const qreal ratio = window.devicePixelRatioF();
    // Server pixels become widget pixels, rounded: 301 at ratio 2 gives 151.
    return QPoint(int(std::lround(place->dst_x / ratio)), int(std::lround(place->dst_y / ratio)));
}

std::optional<ServerFrame> serverFrame(const QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1StringView("xcb") || !window.windowHandle() ||
        !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto disconnect = [](xcb_connection_t* c) { xcb_disconnect(c); };
    const std::unique_ptr<xcb_connection_t, decltype(disconnect)> connection(
        xcb_connect(nullptr, nullptr), disconnect);
    if (!connection || xcb_connection_has_error(connection.get()))
        return std::nullopt;
    xcb_connection_t* c = connection.get();
    const auto id = xcb_window_t(window.winId());
    const auto free = [](void* reply) { std::free(reply); };
    static constexpr char kExtents[] = "_NET_FRAME_EXTENTS";
    // The 1 means only if it exists: an atom nobody has interned comes back as XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kExtents - 1, kExtents), nullptr),
        free);
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), free);
    if (!atom || atom->atom == XCB_ATOM_NONE || !geometry)
        return std::nullopt;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(free)> extents(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        free);
    // A property not set has format 0; four 32-bit values make 16 bytes, so the reads of v[0] to
    // v[3] stay inside the reply.
    if (!extents || extents->format != 32 || xcb_get_property_value_length(extents.get()) != 16)
        return std::nullopt;
    // QMargins takes left, top, right, bottom, hence the swapped middle indices: 4, 5, 30, 6
    // becomes QMargins(4, 30, 5, 6).
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
    // left, right, top, bottom
    return ServerFrame{QSize(geometry->width, geometry->height),
                       QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]))};
}
#else
std::optional<QPoint> serverPosition(const QWidget&) {
    return std::nullopt;
}

std::optional<ServerFrame> serverFrame(const QWidget&) {
    return std::nullopt;
}
#endif
