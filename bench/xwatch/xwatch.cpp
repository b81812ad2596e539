// Starts a program and watches its windows from outside, on the X server: reports when
// the given number of its top-level windows are mapped and painted, and when one of its
// windows first carries a given title. Nothing inside the program is needed.
//
// Usage: xwatch WINDOWS [--title TEXT] [--timeout MS] -- PROGRAM [ARGS...]
// Prints "pid N", "mapped_ms T", "painted_ms T", "painted_cpu_ms C" (the program's CPU,
// all threads, when its windows were seen painted) and, with --title, "title_ms T", each
// on its own line, then exits and leaves the program running. Times count from just
// before the program is executed. Exits 1 when the windows do not appear in time.
//
// "Painted" is seen on the screen's pixels: the root window is filled with a colour no
// program here draws, and a mapped window that Qt has not drawn yet shows that colour
// through; it counts as painted once the colour is gone from it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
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
    std::fprintf(stderr, "usage: xwatch WINDOWS [--title TEXT] [--timeout MS] -- PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4)
        return usage();
    const int wanted = std::atoi(argv[1]);
    std::string title;
    bool wantTitle = false;
    double timeoutMs = 20000;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
            title = argv[++i];
            wantTitle = true;
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeoutMs = std::atof(argv[++i]);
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
            if (wantTitle && titleMs < 0 && windowTitle(display, window) == title)
                titleMs = msSince(start);
        }
        if (mappedMs < 0 && mapped >= wanted)
            mappedMs = msSince(start);
        if (paintedMs < 0 && done >= wanted) {
            paintedMs = msSince(start);
            paintedCpuMs = cpuMs(pid);
        }
        if (paintedMs >= 0 && (!wantTitle || titleMs >= 0))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("mapped_ms %.1f\npainted_ms %.1f\npainted_cpu_ms %.0f\n", mappedMs, paintedMs,
                paintedCpuMs);
    if (wantTitle)
        std::printf("title_ms %.1f\n", titleMs);
    XCloseDisplay(display);
    return paintedMs >= 0 && (!wantTitle || titleMs >= 0) ? 0 : 1;
}
