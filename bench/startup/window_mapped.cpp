// Starts a program and measures the time from its start until the X server maps a top-level
// window whose title begins with the given text; then watches it idle for a second and ends it.
//
// window_mapped <title> <program> [arguments...]
// Prints: "<milliseconds to mapped> <CPU milliseconds while idle> <anonymous resident KiB>".

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "MappedWindow.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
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
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    const bool mapped =
        bench::waitForMappedWindow(display, argv[1], start + std::chrono::seconds(30)) != None;
    const double toMapped = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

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
    if (!mapped) {
        std::fprintf(stderr, "no window titled \"%s\" was mapped\n", argv[1]);
        return 1;
    }
    std::printf("%.1f %.1f %ld\n", toMapped, idleCpu, anonymous);
    return 0;
}
