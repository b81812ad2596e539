// Native Wayland on a compositor with no seat (a headless or kiosk compositor with no
// keyboard or pointer): Qt 6.4 still binds the compositor's text-input protocol there, and
// its input context then reads the missing seat's text input (a crash as soon as an empty
// text field draws its cursor). Without a seat nothing can be typed anyway, so the program
// asks Qt for a text-input protocol the compositor does not offer before the QApplication
// is made.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

// The interface names the compositor of `display` (WAYLAND_DISPLAY's form: a socket name
// or path; empty: Wayland's default) announces; nullopt when it cannot be reached.
std::optional<QByteArrayList> waylandGlobals(const QByteArray& display);

// The value for QT_WAYLAND_TEXT_INPUT_PROTOCOL given the compositor's `globals`: a
// protocol Qt knows whose manager is not among them when they hold no wl_seat; empty
// when Qt's own choice is safe, the user set the variable (`userValue`), or every known
// protocol is offered.
QByteArray textInputProtocolWithoutSeat(const QByteArrayList& globals, const QByteArray& userValue);

// Sets QT_WAYLAND_TEXT_INPUT_PROTOCOL as above for the session's Wayland display; for the
// "wayland" platform only, before the QApplication.
void avoidTextInputWithoutSeat(const QByteArray& platform);
