// What a later copy of the program (or anything else of the user's) sends to the running copy's
// single-instance socket, through the real socket: a copy holds the lock and listens in a folder
// of the run's own, and a client connected to its socket writes the input's bytes, in the pieces
// the input gives, with the running copy's event loop turning between them.
//
// The input: its first byte separates the pieces (the byte itself is never sent), its second
// byte's lowest bit keeps the connection open at the end while another client asks the running
// copy to come forward; the rest are the pieces, split at the separator.
//
// Properties, from the documented protocol rather than from the code: a request is the first
// line of a connection, its line break included at most 512 bytes; exactly "activate" asks the
// copy to come forward, "show" to show its window, "show " and a token to show it with the
// token, which is passed on only when it is 1 to 400 printable ASCII characters other than the
// blank (otherwise the window is shown without one), and "status" asks for its status, which
// does nothing. Nothing else is acted on: no other line, no line longer than that, no line
// whose break never comes, nothing after the first line; so a connection makes at most one
// request, however its bytes are split. The running copy ends a connection once it has the
// line or 512 bytes without a break; after "status" with one line that is its status as a
// JSON object (line breaks in its texts escaped, within the 16 KiB a later copy reads), after
// another request it did with one line that says where its window is ("shown" here), and
// after anything else with nothing; it serves other connections while one hangs half-written,
// and it keeps answering after every input.

#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "shell/SingleInstance.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr qsizetype MostLineBytes = 512;
constexpr qsizetype MostTokenBytes = 400;
constexpr int PatienceMs = 10000;
constexpr qsizetype MostStatusBytes = 16384;

// The running copy's status here: texts with a line break and beyond ASCII, which its one line
// must carry.
QJsonObject fuzzStatus() {
    return QJsonObject{{QStringLiteral("state"), QStringLiteral("LoggedIn")},
                       {QStringLiteral("note"), QStringLiteral("two\nlines, \u00fcber \u2192")}};
}

struct Action {
    bool show = false; // false: come forward
    QString token;
    bool operator==(const Action &other) const = default;
};

// A request of the protocol: an action the running copy takes, or the question for its status.
struct Request {
    std::optional<Action> action; // none: "status"
};

QString describe(const QList<Action> &actions) {
    QStringList parts;
    for (const Action &action : actions)
        parts << (action.show ? QStringLiteral("show ") + fuzzShow(action.token, 60)
                              : QStringLiteral("activate"));
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

bool isValidToken(const QByteArray &token) {
    if (token.isEmpty() || token.size() > MostTokenBytes)
        return false;
    for (const char c : token)
        if (c < '!' || c > '~')
            return false;
    return true;
}

// What a connection's first line (without its break) asks of the running copy.
std::optional<Request> requestFor(const QByteArray &line) {
    if (line == "status")
        return Request{};
    if (line == "activate")
        return Request{Action{false, {}}};
    if (line == "show")
        return Request{Action{true, {}}};
    if (line.startsWith("show ")) {
        const QByteArray token = line.mid(5);
        return Request{Action{true, isValidToken(token) ? QString::fromLatin1(token) : QString()}};
    }
    return std::nullopt;
}

// What the bytes sent so far settle: nothing yet, or the connection's request (which may be
// none at all).
struct Settled {
    bool settled = false;
    std::optional<Request> request;
};

Settled settledBy(const QByteArray &stream) {
    const qsizetype lineBreak = stream.indexOf('\n');
    if (lineBreak >= 0 && lineBreak < MostLineBytes)
        return {true, requestFor(stream.left(lineBreak))};
    return {stream.size() >= MostLineBytes, std::nullopt};
}

// What the running copy answers a request with: its status as one JSON line, or where its
// window is; nothing when there was no request.
QByteArray expectedAnswer(const std::optional<Request> &request) {
    if (!request)
        return {};
    if (!request->action)
        return QJsonDocument(fuzzStatus()).toJson(QJsonDocument::Compact) + '\n';
    return "shown\n";
}

// Turns the event loop until done() holds; false when it still does not after PatienceMs.
template <typename Done> bool turnUntil(Done done) {
    const QDeadlineTimer deadline(PatienceMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!done())
            ::poll(nullptr, 0, 1);
    }
    return true;
}

// A client of the socket with nothing of Qt in between: the bytes written are the bytes sent.
class Client {
public:
    explicit Client(const QString &path)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        fuzzRequire(m_fd >= 0, "a client socket can be made");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        fuzzRequire(size_t(name.size()) < sizeof(address.sun_path), "the socket's path fits");
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int result =
            ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
        fuzzRequire(result == 0, "a client connects to the running copy",
                    [] { return QString::fromLocal8Bit(std::strerror(errno)); });
    }
    ~Client() { close(); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // Sends all of bytes unless the running copy ends the connection first; false then.
    bool send(QByteArray bytes) {
        while (!bytes.isEmpty()) {
            const ssize_t sent =
                ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
            if (sent > 0) {
                bytes.remove(0, qsizetype(sent));
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            } else {
                return false;
            }
        }
        return true;
    }

    // Whether the running copy has ended the connection; what it wrote before is kept.
    bool endedByPeer() {
        char bytes[64];
        for (;;) {
            const ssize_t got = ::recv(m_fd, bytes, sizeof bytes, MSG_DONTWAIT);
            if (got > 0) {
                received.append(bytes, qsizetype(got));
                fuzzRequire(received.size() <= MostStatusBytes,
                            "the running copy's answer is within what a later copy reads");
                continue;
            }
            return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }

    // What the running copy wrote to this client.
    QByteArray received;

    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

class Stage {
public:
    Stage()
        : m_instance(QStringLiteral("vantiro-fuzz"), fuzzScratchFolder()) {
        fuzzRequire(m_instance.tryToRun(), "the first copy runs");
        m_instance.setStatusSnapshot(&fuzzStatus);
        QObject::connect(&m_instance, &SingleInstance::activationRequested, [this] {
            m_actions << Action{false, {}};
        });
        QObject::connect(&m_instance, &SingleInstance::showRequested, [this](const QString &token) {
            m_actions << Action{true, token};
        });
    }

    void run(const QByteArray &input);

private:
    // Another client asks the running copy to come forward and sees it do so.
    void askToComeForward(QList<Action> &expected);
    void turnOnce() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    SingleInstance m_instance;
    QList<Action> m_actions;
};

void Stage::run(const QByteArray &input) {
    m_actions.clear();
    if (input.size() < 2)
        return;
    const char separator = input[0];
    const bool keepOpen = (input[1] & 1) != 0;
    const QList<QByteArray> pieces = input.mid(2).split(separator);

    QList<Action> expected;
    QByteArray sent;
    Client client(m_instance.serverName());
    for (const QByteArray &piece : pieces) {
        if (!client.send(piece))
            break;
        sent += piece;
        turnOnce();
        fuzzRequire(settledBy(sent).settled || m_actions.isEmpty(),
                    "nothing is done before a request's line is complete",
                    [&] { return describe(m_actions) + u'\n' + fuzzShow(sent, 600); });
    }
    const Settled settled = settledBy(sent);
    if (settled.settled) {
        fuzzRequire(turnUntil([&] { return client.endedByPeer(); }),
                    "the running copy ends a connection once it has its line or 512 bytes",
                    [&] { return fuzzShow(sent, 600); });
        if (settled.request && settled.request->action)
            expected << *settled.request->action;
        // The answer comes only after a request was done: the status, or where the window is.
        fuzzRequire(client.received == expectedAnswer(settled.request),
                    "the running copy answers a request it did with its one line",
                    [&] { return fuzzShow(client.received, 200) + u'\n' + fuzzShow(sent, 600); });
        if (settled.request && !settled.request->action) {
            const QByteArray line = client.received.chopped(1);
            fuzzRequire(!line.contains('\n') && !line.contains('\r') &&
                            QJsonDocument::fromJson(line).object() == fuzzStatus(),
                        "the status is one line that reads back as the running copy's status",
                        [&] { return fuzzShow(client.received, 200); });
        }
    } else if (keepOpen) {
        askToComeForward(expected);
    }
    client.close();
    askToComeForward(expected);
    turnOnce();
    // What the running copy's event loop does between its events: the sockets of the ended
    // connections go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fuzzRequire(m_actions == expected,
                "the running copy does exactly what the documented request asks", [&] {
                    return QStringLiteral("done: ") + describe(m_actions) +
                           QStringLiteral("\nexpected: ") + describe(expected) +
                           QStringLiteral("\nsent: ") + fuzzShow(sent, 600);
                });
}

void Stage::askToComeForward(QList<Action> &expected) {
    expected << Action{false, {}};
    Client other(m_instance.serverName());
    fuzzRequire(other.send("activate\n"), "another client's request is taken");
    fuzzRequire(turnUntil([&] { return m_actions.size() >= expected.size(); }),
                "the running copy answers another client", [&] {
                    return QStringLiteral("done: ") + describe(m_actions) +
                           QStringLiteral("\nexpected: ") + describe(expected);
                });
}

// Lives until the process ends, as the running copy does.
Stage *stage = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzApplication(FuzzApplication::Core);
    stage = new Stage;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    stage->run(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
