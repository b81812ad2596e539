// Times keys from press to the screen, from outside the program, on the X server: sends
// each key through XTest to the window that has the focus and watches every top-level
// window of the given process through XDamage. A key's latency is the time from its press
// to the last damage of any of those windows, the key's drawing counted as done once no
// window has been damaged for the quiet time; then the next key is sent. Nothing inside
// the program is needed.
//
// Usage: keylatency --pid PID [--keys N] [--key KEYSYM] [--quiet MS] [--stall MS] [--each FILE]
// Prints "windows W", "keys N", "p50_ms", "p95_ms", "p99_ms", "max_ms" (over the keys
// that drew something), "every_window K" (keys after which every window was damaged) and
// "stalled S", each on its own line; --each writes every key's latency in the order sent,
// one a line ("stalled" for a key that drew nothing), to tell which keys are the slow ones. A key that draws nothing within the stall time is a
// stall; after three in a row the burst is given up: the figures so far are printed and
// the exit status is 1. Status 2 for unusable arguments, no display or no windows.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "x11_clients.h"

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

using x11_clients::ignoreErrors;
using x11_clients::windowPid;

// The process's mapped top-level windows, from the window manager's client list.
std::vector<Window> windowsOf(Display* display, long pid) {
    std::vector<Window> windows;
    for (Window window : x11_clients::clientWindows(display)) {
        XWindowAttributes attributes;
        if (windowPid(display, window) == pid && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable)
            windows.push_back(window);
    }
    return windows;
}

// The nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty())
        return -1;
    const auto rank = size_t(std::ceil(p / 100.0 * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

int usage() {
    std::fprintf(stderr, "usage: keylatency --pid PID [--keys N] [--key KEYSYM] [--quiet MS] [--stall MS] [--each FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    long pid = -1;
    int keys = 200;
    const char* keyName = "Right";
    double quietMs = 40, stallMs = 2000;
    const char* eachPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--pid") == 0 && hasValue)
            pid = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--keys") == 0 && hasValue)
            keys = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--key") == 0 && hasValue)
            keyName = argv[++i];
        else if (std::strcmp(argv[i], "--quiet") == 0 && hasValue)
            quietMs = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--stall") == 0 && hasValue)
            stallMs = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--each") == 0 && hasValue)
            eachPath = argv[++i];
        else
            return usage();
    }
    if (pid <= 0 || keys < 1 || quietMs <= 0 || stallMs <= quietMs)
        return usage();
    FILE* each = eachPath ? std::fopen(eachPath, "w") : nullptr;
    if (eachPath && !each) {
        std::fprintf(stderr, "keylatency: cannot write %s\n", eachPath);
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "keylatency: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    int damageEvent, damageError, xtestEvent, xtestError, major, minor;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XTestQueryExtension(display, &xtestEvent, &xtestError, &major, &minor)) {
        std::fprintf(stderr, "keylatency: the server lacks XDamage or XTest\n");
        return 2;
    }
    const KeySym keysym = XStringToKeysym(keyName);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (!keycode) {
        std::fprintf(stderr, "keylatency: no key %s\n", keyName);
        return 2;
    }
    const std::vector<Window> windows = windowsOf(display, pid);
    if (windows.empty()) {
        std::fprintf(stderr, "keylatency: process %ld has no mapped window\n", pid);
        return 2;
    }
    std::map<Damage, Window> damages;
    for (Window window : windows)
        damages[XDamageCreate(display, window, XDamageReportRawRectangles)] = window;
    XSync(display, False);
    // What the windows drew before the first key is not the first key's.
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }

    std::vector<double> latencies;
    int stalled = 0, stalledInRow = 0, everyWindow = 0, sent = 0;
    const int fd = ConnectionNumber(display);
    for (; sent < keys && stalledInRow < 3; ++sent) {
        const Clock::time_point pressed = Clock::now();
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        XFlush(display);
        Clock::time_point last{};
        std::set<Window> damaged;
        for (;;) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == damageEvent + XDamageNotify) {
                    const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                    last = Clock::now();
                    damaged.insert(damages.count(notify.damage) ? damages[notify.damage] : 0);
                }
            }
            const Clock::time_point now = Clock::now();
            const double waited = last == Clock::time_point{} ? msBetween(pressed, now) : msBetween(last, now);
            const double limit = last == Clock::time_point{} ? stallMs : quietMs;
            if (waited >= limit)
                break;
            pollfd wait{fd, POLLIN, 0};
            poll(&wait, 1, std::max(1, int(std::ceil(limit - waited))));
        }
        if (last == Clock::time_point{}) {
            ++stalled;
            ++stalledInRow;
            if (each)
                std::fprintf(each, "stalled\n");
            continue;
        }
        stalledInRow = 0;
        latencies.push_back(msBetween(pressed, last));
        if (each)
            std::fprintf(each, "%.3f\n", latencies.back());
        if (damaged.size() == windows.size())
            ++everyWindow;
    }
    if (each)
        std::fclose(each);
    std::sort(latencies.begin(), latencies.end());
    std::printf("windows %zu\nkeys %d\np50_ms %.2f\np95_ms %.2f\np99_ms %.2f\nmax_ms %.2f\n"
                "every_window %d\nstalled %d\n",
                windows.size(), sent, percentile(latencies, 50), percentile(latencies, 95),
                percentile(latencies, 99), latencies.empty() ? -1.0 : latencies.back(), everyWindow,
                stalled);
    for (const auto& [damage, window] : damages)
        XDamageDestroy(display, damage);
    XCloseDisplay(display);
    if (stalledInRow >= 3) {
        std::fprintf(stderr, "keylatency: %d keys in a row drew nothing within %.0f ms\n",
                     stalledInRow, stallMs);
        return 1;
    }
    return 0;
}
