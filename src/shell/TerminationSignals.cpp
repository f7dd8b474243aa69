/*
 * Carries signals from the handler to the event loop through a socket pair. onSignal() writes one
 * byte to writeFd, the notifier wakes the loop, and readPipe() emits received() for each byte.
 */
#include "shell/TerminationSignals.h"

#include "shell/ShellLog.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> HandledSignals{SIGTERM, SIGINT, SIGHUP};

// The writing end of the pipe: a signal handler can reach nothing else.
volatile sig_atomic_t writeFd = -1;

void onSignal(int signalNumber) {
    // The interrupted code may be about to read errno, so the handler must leave it as it was.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to end; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(writeFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent) {
    Q_ASSERT(writeFd < 0);
    int fds[2];
    // Both ends are non-blocking: the handler must not hang on a full buffer, and readPipe() must
    // stop at an empty one. On failure no handler is installed.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
        qCWarning(lcShell) << "cannot watch for termination signals:" << strerror(errno);
        return;
    }
    m_readFd = fds[0];
    writeFd = fds[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Comes last, since a signal can arrive at once and needs writeFd in place.
    for (const int signalNumber : HandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    // Default handling returns first, so that no handler writes to a closed descriptor; the
    // notifier goes before the descriptor it watches.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : HandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
    m_notifier.reset();
    ::close(writeFd);
    writeFd = -1;
    ::close(m_readFd);
}

void TerminationSignals::readPipe() {
    unsigned char byte = 0;
    // Reads until nothing is left, so several signals behind one wake-up are all emitted.
    while (::read(m_readFd, &byte, 1) == 1) {
        qCDebug(lcShell) << "termination signal" << int(byte);
        Q_EMIT received(byte);
    }
}
