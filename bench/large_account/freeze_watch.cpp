// Measures how long a program's window leaves the desktop waiting, the way a window manager
// finds a hung window: with _NET_WM_PING. Every 20 ms it sends the window a ping (a
// WM_PROTOCOLS client message, which the toolkit answers from its event loop by sending it
// back to the root window) and notes when each answer comes. A ping sent while the event loop
// is busy waits until the loop runs again; the longest wait of a phase is its longest freeze
// (less than 20 ms short of it at most, the time between two pings).
//
// freeze_watch <title>
//   Waits for a top-level window whose title begins with <title> to be mapped (start the
//   watcher first, then the program), checks that it takes _NET_WM_PING, and pings it until
//   standard input ends. Commands on standard input, one a line:
//     report <name>   ends a phase: pings on for a second more, waits until every ping sent
//                     is answered, then prints "<name> <longest wait ms> <pings answered>"
//                     and starts the next phase
//     quit            ends the watcher
// Prints "ready" once it watches the root window, and "window 0x..." once it pings.
// Exit status 3 when the window does not take _NET_WM_PING, 1 when none is mapped in 60 s.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "MappedWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto PingInterval = std::chrono::milliseconds(20);
constexpr auto SettleTime = std::chrono::seconds(1);
constexpr auto AnswerTimeout = std::chrono::seconds(300);

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A window that goes away while it is pinged is not an error of the watcher.
int ignoreErrors(Display *, XErrorEvent *) {
    return 0;
}

bool takesPing(Display *display, Window window, Atom ping) {
    Atom *protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    const bool found = std::find(protocols, protocols + count, ping) != protocols + count;
    XFree(protocols);
    return found;
}

class PingWatch {
public:
    PingWatch(Display *display, Window window)
        : m_display(display)
        , m_window(window)
        , m_root(DefaultRootWindow(display))
        , m_protocols(XInternAtom(display, "WM_PROTOCOLS", False))
        , m_ping(XInternAtom(display, "_NET_WM_PING", False)) {}

    // Pings until standard input ends or says "quit".
    void run() {
        Clock::time_point nextPing = Clock::now();
        std::string input;
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (now >= nextPing) {
                sendPing(now);
                nextPing += PingInterval;
                if (nextPing < now)
                    nextPing = now + PingInterval;
            }
            if (m_reportDue && now >= m_settledAt && m_answered.size() == m_sent.size())
                report(now);
            else if (m_reportDue && now - m_reportAskedAt > AnswerTimeout)
                report(now);

            pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0},
                             {m_stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(nextPing - Clock::now());
            poll(fds, 2, int(std::max<long long>(0, wait.count())));
            readAnswers();
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                char buffer[256];
                const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
                if (got <= 0) {
                    m_stdinOpen = false;
                    return;
                }
                input.append(buffer, size_t(got));
                for (size_t end; (end = input.find('\n')) != std::string::npos;) {
                    const std::string line = input.substr(0, end);
                    input.erase(0, end + 1);
                    if (line == "quit")
                        return;
                    if (line.rfind("report ", 0) == 0)
                        askForReport(line.substr(7));
                }
            }
        }
    }

private:
    void sendPing(Clock::time_point now) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = m_protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(m_ping);
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = long(m_window);
        // The answer is this very message sent back: the serial number rides along in it.
        event.xclient.data.l[3] = long(m_nextSerial);
        XSendEvent(m_display, m_window, False, NoEventMask, &event);
        XFlush(m_display);
        m_sent[m_nextSerial++] = now;
    }

    void readAnswers() {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != ClientMessage || event.xclient.message_type != m_protocols ||
                Atom(event.xclient.data.l[0]) != m_ping || event.xclient.window != m_root)
                continue;
            const long serial = event.xclient.data.l[3];
            const auto sent = m_sent.find(serial);
            if (sent == m_sent.end() || m_answered.count(serial))
                continue;
            m_answered[serial] = true;
            m_longest = std::max(m_longest, millisecondsBetween(sent->second, Clock::now()));
        }
    }

    void askForReport(const std::string &name) {
        m_reportName = name;
        m_reportDue = true;
        m_reportAskedAt = Clock::now();
        m_settledAt = m_reportAskedAt + SettleTime;
    }

    void report(Clock::time_point now) {
        // A ping still unanswered (only after the time-out) counts with its wait so far.
        for (const auto &[serial, sent] : m_sent) {
            if (!m_answered.count(serial))
                m_longest = std::max(m_longest, millisecondsBetween(sent, now));
        }
        std::printf("%s %.1f %zu/%zu\n", m_reportName.c_str(), m_longest, m_answered.size(),
                    m_sent.size());
        std::fflush(stdout);
        m_reportDue = false;
        m_longest = 0;
        m_sent.clear();
        m_answered.clear();
    }

    Display *m_display;
    Window m_window;
    Window m_root;
    Atom m_protocols;
    Atom m_ping;
    long m_nextSerial = 1;
    std::map<long, Clock::time_point> m_sent;
    std::map<long, bool> m_answered;
    double m_longest = 0;
    bool m_stdinOpen = true;
    bool m_reportDue = false;
    std::string m_reportName;
    Clock::time_point m_reportAskedAt;
    Clock::time_point m_settledAt;
};

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <title>\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    // Mappings are told to SubstructureNotify; the toolkit sends the answers to the root window
    // for StructureNotify and SubstructureRedirect (the window manager's) selections.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask | StructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    const Window window =
        bench::waitForMappedWindow(display, argv[1], Clock::now() + std::chrono::seconds(60));
    if (window == None) {
        std::fprintf(stderr, "no window titled \"%s...\" was mapped\n", argv[1]);
        return 1;
    }
    if (!takesPing(display, window, XInternAtom(display, "_NET_WM_PING", False))) {
        std::fprintf(stderr, "window 0x%lx does not list _NET_WM_PING in WM_PROTOCOLS\n", window);
        return 3;
    }
    std::printf("window 0x%lx\n", window);
    std::fflush(stdout);
    PingWatch(display, window).run();
    XCloseDisplay(display);
    return 0;
}
