// What the X server says of a program's top-level windows, for the tools that watch a
// program from outside (xwatch, keylatency).
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace x11_clients {

inline int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go while we look

// The process that owns the window (_NET_WM_PID), or -1.
inline long windowPid(Display* display, Window window) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success && data) {
        if (count == 1)
            pid = long(*reinterpret_cast<const unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// The window manager's client list (_NET_CLIENT_LIST).
inline std::vector<Window> clientWindows(Display* display) {
    static const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<Window> windows;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success && data) {
        const auto* ids = reinterpret_cast<const Window*>(data);
        windows.assign(ids, ids + count);
        XFree(data);
    }
    return windows;
}

}  // namespace x11_clients
