// Starts a program and watches its windows from outside, on the X server: reports when
// the given number of its top-level windows are mapped and painted, and when one of its
// windows first carries a given title. Nothing inside the program is needed.
//
// Usage: xwatch WINDOWS [--title TEXT] [--timeout MS] [--probe QUIET_MS [--main PREFIX]]
//               -- PROGRAM [ARGS...]
// Prints "pid N", "mapped_ms T", "painted_ms T", "painted_cpu_ms C" (the program's CPU,
// all threads, when its windows were seen painted) and, with --title, "title_ms T", each
// on its own line, then exits and leaves the program running. Times count from just
// before the program is executed. Exits 1 when the windows do not appear in time.
//
// With --probe it stops waiting at the main window's first paint (painted_ms is then -1
// when the other windows were not painted by then) and goes on watching, until no window
// of the program has been damaged for QUIET_MS (or the timeout), and prints how long the
// program's GUI thread left input waiting and when it last drew. The probe is the window manager's
// _NET_WM_PING: a client message to the main window (the one whose title starts with
// PREFIX, else the first listed) that Qt answers from its GUI thread, on the event loop,
// exactly as it answers a key. One ping is out at a time, the next sent 2 ms after the
// answer, so a ping's round trip is the time input sent then waited: the longest is the
// longest stall after the main window's first paint (to within those 2 ms). It prints
// "main_painted_ms" (exec to that paint, where it begins), "probe_from_ms" (when the
// probe began, after the paint), "pings N", "ping_p50_ms", "stall_max_ms",
// "stall_at_ms" (when that ping was sent), "stalls_over_16ms K", and "last_damage_ms"
// and "last_damage_any_ms": the main window's and any window's last drawing, each after
// the paint, -1 when none (for the calendar, when the month's marks were shown).
//
// "Painted" is seen on the screen's pixels: the root window is filled with a colour no
// program here draws, and a mapped window that Qt has not drawn yet shows that colour
// through; it counts as painted once the colour is gone from it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "x11_clients.h"

#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr unsigned long kSentinel = 0x123456; // a dark slate blue, 24-bit TrueColor pixel

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// utime + stime of every thread of the process, from /proc/PID/stat, in milliseconds.
double cpuMs(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) { // field 3 is the state
        if (i == 14)
            utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

using x11_clients::clientWindows;
using x11_clients::ignoreErrors;
using x11_clients::windowPid;

std::string windowTitle(Display* display, Window window) {
    static const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success && data) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return title;
}

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

// True when no more than one pixel in 200 of the window still shows the sentinel.
bool painted(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0 ||
        attributes.height <= 0)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    long sentinel = 0;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            if ((XGetPixel(image, x, y) & 0xffffff) == kSentinel)
                ++sentinel;
    XDestroyImage(image);
    return sentinel * 200 <= long(attributes.width) * attributes.height;
}

int usage() {
    std::fprintf(stderr, "usage: xwatch WINDOWS [--title TEXT] [--timeout MS] [--probe QUIET_MS "
                         "[--main PREFIX]] -- PROGRAM [ARGS...]\n");
    return 2;
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Probe {
    double quietMs = 0;
    std::string mainPrefix;
};

// After the paint at `painted`: pings the main window and watches every window's damage
// until none is damaged for the quiet time or the deadline passes; prints the figures.
// False when no ping was ever answered (nothing measured).
bool probeAfterPaint(Display* display, pid_t pid, const Probe& probe, Clock::time_point painted,
                     Clock::time_point deadline) {
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    int damageEvent, damageError;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "xwatch: the server lacks XDamage\n");
        return false;
    }
    // The answers come to the root window, as the window manager gets them.
    XSelectInput(display, root, StructureNotifyMask);
    Window main = 0;
    std::map<Damage, Window> damages;
    std::set<Window> watched;
    // The program's windows so far; one that maps later is watched from when it is seen.
    const auto watchWindows = [&] {
        for (Window window : clientWindows(display)) {
            if (watched.count(window) || windowPid(display, window) != pid || !viewable(display, window))
                continue;
            if (!main && (probe.mainPrefix.empty() || windowTitle(display, window).rfind(probe.mainPrefix, 0) == 0))
                main = window;
            watched.insert(window);
            damages[XDamageCreate(display, window, XDamageReportRawRectangles)] = window;
        }
        XSync(display, False);
    };
    watchWindows();
    if (!main)
        return false;

    const Clock::time_point began = Clock::now();
    std::vector<double> trips;
    double stallMax = 0, stallAt = -1;
    Clock::time_point lastMain{}, lastAny{}, sentAt{}, nextPing = began, nextListing = began;
    unsigned long serial = 0;
    bool waiting = false;
    const int fd = ConnectionNumber(display);
    for (;;) {
        Clock::time_point now = Clock::now();
        if (now >= nextListing) {
            watchWindows();
            nextListing = now + std::chrono::milliseconds(50);
        }
        if (!waiting && now >= nextPing) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = main;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(ping);
            event.xclient.data.l[1] = long(++serial);  // the "timestamp", echoed back
            event.xclient.data.l[2] = long(main);
            XSendEvent(display, main, False, NoEventMask, &event);
            XFlush(display);
            sentAt = now;
            waiting = true;
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            now = Clock::now();
            if (event.type == damageEvent + XDamageNotify) {
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                lastAny = now;
                if (damages.count(notify.damage) && damages[notify.damage] == main)
                    lastMain = now;
            } else if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                       Atom(event.xclient.data.l[0]) == ping && Window(event.xclient.data.l[2]) == main &&
                       waiting && (unsigned long)(event.xclient.data.l[1]) == serial) {
                const double trip = msBetween(sentAt, now);
                trips.push_back(trip);
                if (trip > stallMax) {
                    stallMax = trip;
                    stallAt = msBetween(painted, sentAt);
                }
                waiting = false;
                nextPing = now + std::chrono::milliseconds(2);
            }
        }
        now = Clock::now();
        const Clock::time_point lastDrawn = lastAny == Clock::time_point{} ? began : lastAny;
        if ((msBetween(lastDrawn, now) >= probe.quietMs && !waiting) || now >= deadline)
            break;
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 1);
    }
    if (waiting && msBetween(sentAt, Clock::now()) > stallMax) {  // still unanswered at the end
        stallMax = msBetween(sentAt, Clock::now());
        stallAt = msBetween(painted, sentAt);
    }
    for (const auto& [damage, window] : damages)
        XDamageDestroy(display, damage);
    std::sort(trips.begin(), trips.end());
    const auto over = std::count_if(trips.begin(), trips.end(), [](double t) { return t > 16; });
    const auto since = [&](Clock::time_point t) { return t == Clock::time_point{} ? -1.0 : msBetween(painted, t); };
    std::printf("probe_from_ms %.1f\npings %zu\nping_p50_ms %.2f\nstall_max_ms %.1f\nstall_at_ms %.1f\n"
                "stalls_over_16ms %ld\nlast_damage_ms %.1f\nlast_damage_any_ms %.1f\n",
                msBetween(painted, began), trips.size(), trips.empty() ? -1.0 : trips[trips.size() / 2],
                stallMax, stallAt, long(over), since(lastMain), since(lastAny));
    return !trips.empty();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4)
        return usage();
    const int wanted = std::atoi(argv[1]);
    std::string title;
    bool wantTitle = false;
    double timeoutMs = 20000;
    Probe probe;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
            title = argv[++i];
            wantTitle = true;
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeoutMs = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--probe") == 0 && i + 1 < argc) {
            probe.quietMs = std::atof(argv[++i]);
            if (probe.quietMs <= 0)
                return usage();
        } else if (std::strcmp(argv[i], "--main") == 0 && i + 1 < argc) {
            probe.mainPrefix = argv[++i];
        } else {
            return usage();
        }
    }
    if (wanted < 1 || i + 1 >= argc)
        return usage();
    char** program = argv + i + 1;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xwatch: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, kSentinel);
    XClearWindow(display, root);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("xwatch: fork");
        return 1;
    }
    if (pid == 0) {
        execvp(program[0], program);
        std::perror("xwatch: exec");
        _exit(127);
    }
    std::printf("pid %d\n", int(pid));
    std::fflush(stdout);

    std::map<Window, bool> seen; // the program's windows, and whether each is painted
    double mappedMs = -1, paintedMs = -1, paintedCpuMs = -1, titleMs = -1;
    double mainPaintedMs = -1;
    Clock::time_point mainPaintedAt{};
    const auto isMain = [&](Window window) {
        return probe.mainPrefix.empty() || windowTitle(display, window).rfind(probe.mainPrefix, 0) == 0;
    };
    while (msSince(start) < timeoutMs) {
        int mapped = 0, done = 0;
        for (Window window : clientWindows(display)) {
            if (windowPid(display, window) != pid || !viewable(display, window))
                continue;
            ++mapped;
            bool& isPainted = seen[window];
            if (!isPainted)
                isPainted = painted(display, window);
            if (isPainted)
                ++done;
            if (isPainted && probe.quietMs > 0 && mainPaintedMs < 0 && isMain(window)) {
                mainPaintedAt = Clock::now();
                mainPaintedMs = msBetween(start, mainPaintedAt);
            }
            if (wantTitle && titleMs < 0 && windowTitle(display, window) == title)
                titleMs = msSince(start);
        }
        if (mappedMs < 0 && mapped >= wanted)
            mappedMs = msSince(start);
        if (paintedMs < 0 && done >= wanted) {
            paintedMs = msSince(start);
            paintedCpuMs = cpuMs(pid);
        }
        // The probe starts at the main window's first paint: what comes after is what the
        // user waits for, the other windows' first paint included.
        if (probe.quietMs > 0 ? mainPaintedMs >= 0 : paintedMs >= 0 && (!wantTitle || titleMs >= 0))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("mapped_ms %.1f\npainted_ms %.1f\npainted_cpu_ms %.0f\n", mappedMs, paintedMs,
                paintedCpuMs);
    if (wantTitle)
        std::printf("title_ms %.1f\n", titleMs);
    bool shown = paintedMs >= 0 && (!wantTitle || titleMs >= 0);
    if (probe.quietMs > 0) {
        std::printf("main_painted_ms %.1f\n", mainPaintedMs);
        std::fflush(stdout);
        const auto deadline = start + std::chrono::milliseconds(long(timeoutMs));
        shown = mainPaintedMs >= 0 && probeAfterPaint(display, pid, probe, mainPaintedAt, deadline);
    }
    XCloseDisplay(display);
    return shown ? 0 : 1;
}
