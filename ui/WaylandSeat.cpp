#include "ui/WaylandSeat.h"

#include <QtGlobal>

#include <array>
#include <utility>

#if CALENDAR_HAVE_WAYLAND_CLIENT
#include <wayland-client.h>
#endif

namespace {

#if CALENDAR_HAVE_WAYLAND_CLIENT
void addGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    static_cast<QByteArrayList*>(data)->append(QByteArray(interface));
}

void removeGlobal(void*, wl_registry*, uint32_t) {}
#endif

} // namespace

std::optional<QByteArrayList> waylandGlobals(const QByteArray& display) {
#if CALENDAR_HAVE_WAYLAND_CLIENT
    wl_display* connection = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
    if (connection == nullptr)
        return std::nullopt;
    QByteArrayList globals;
    wl_registry* registry = wl_display_get_registry(connection);
    static const wl_registry_listener listener = {addGlobal, removeGlobal};
    wl_registry_add_listener(registry, &listener, &globals);
    // A compositor announces every global it has in answer to the registry request.
    const bool answered = wl_display_roundtrip(connection) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(connection);
    if (!answered)
        return std::nullopt;
    return globals;
#else
    Q_UNUSED(display);
    return std::nullopt;
#endif
}

QByteArray textInputProtocolWithoutSeat(const QByteArrayList& globals, const QByteArray& userValue) {
    if (!userValue.isEmpty() || globals.contains("wl_seat"))
        return {};
    // The protocols Qt 6.4's Wayland plugin knows by this variable, with their managers'
    // globals; a name it does not know would make it fall back to all of them.
    static constexpr std::array<std::pair<const char*, const char*>, 3> known = {{
        {"zwp_text_input_v2", "zwp_text_input_manager_v2"},
        {"zwp_text_input_v1", "zwp_text_input_manager_v1"},
        {"qt_text_input_method_v1", "qt_text_input_method_manager_v1"},
    }};
    for (const auto& [protocol, manager] : known) {
        if (!globals.contains(manager))
            return protocol;
    }
    return {};
}

void avoidTextInputWithoutSeat(const QByteArray& platform) {
    // A socket handed over by the compositor can be connected once only: it is Qt's.
    if (!platform.startsWith("wayland") || qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return;
    const std::optional<QByteArrayList> globals = waylandGlobals(qgetenv("WAYLAND_DISPLAY"));
    if (!globals)
        return; // Qt will say itself that it cannot connect
    const QByteArray protocol =
        textInputProtocolWithoutSeat(*globals, qgetenv("QT_WAYLAND_TEXT_INPUT_PROTOCOL"));
    if (!protocol.isEmpty())
        qputenv("QT_WAYLAND_TEXT_INPUT_PROTOCOL", protocol);
}
