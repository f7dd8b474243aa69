// Starts a program and measures the time from its start until the X server maps a top-level
// window whose title begins with the given text, and until the program first draws into that
// window (its first frame, as the X server sees it); then watches it idle for a second and ends
// it.
//
// window_mapped <title> <program> [arguments...]
// Prints: "<milliseconds to mapped> <milliseconds to first frame> <CPU milliseconds while idle>
// <anonymous resident KiB>".

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include "MappedWindow.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// User and system time of a process so far, in milliseconds.
double cpuMilliseconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15)
            ticks += std::stoull(field);
    }
    return double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

long anonymousKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssAnon:", 0) == 0)
            return std::stol(line.substr(8));
    }
    return -1;
}

struct Frame {
    double mappedMs = -1;
    double paintedMs = -1;
};

// Watches every top-level window from its creation, so that no drawing can come before the
// watch does, until the titled window is mapped and has been drawn into.
Frame waitForFirstFrame(Display *display, int damageEvent, const char *title,
                        Clock::time_point start) {
    const Clock::time_point deadline = start + std::chrono::seconds(30);
    const auto sinceStart = [start] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    Window shown = None;
    Frame frame;
    bench::handleEventsUntil(display, deadline, [&](const XEvent &event) {
        if (event.type == CreateNotify) {
            // Freed with the window, or when the display closes.
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && shown == None &&
                   bench::hasTitle(display, event.xmap.window, title)) {
            shown = event.xmap.window;
            frame.mappedMs = sinceStart();
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto &notify = reinterpret_cast<const XDamageNotifyEvent &>(event);
            if (shown != None && notify.drawable == shown)
                frame.paintedMs = sinceStart();
            XDamageSubtract(display, notify.damage, None, None);
        }
        return frame.paintedMs >= 0;
    });
    return frame;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <title> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    // A window can be gone before its watch is made; that is no reason to stop.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    const Frame frame = waitForFirstFrame(display, damageEvent, argv[1], start);

    // What the program does once its window is up and nothing happens.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpuBefore = cpuMilliseconds(child);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double idleCpu = cpuMilliseconds(child) - cpuBefore;
    const long anonymous = anonymousKilobytes(child);

    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    if (frame.paintedMs < 0) {
        std::fprintf(stderr, "no window titled \"%s\" was %s\n", argv[1],
                     frame.mappedMs < 0 ? "mapped" : "drawn into");
        return 1;
    }
    std::printf("%.1f %.1f %.1f %ld\n", frame.mappedMs, frame.paintedMs, idleCpu, anonymous);
    return 0;
}
