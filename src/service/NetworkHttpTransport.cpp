#include "service/NetworkHttpTransport.h"

#include "core/ServiceOrigin.h"
#include "service/ServiceLog.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

// The desktop's proxy configuration, for this manager only.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override {
        return systemProxyForQuery(query);
    }
};

// The Content-Length header's value: 0 when it is missing; none when it cannot be read (not
// a decimal number, negative, several different values), a response whose framing cannot be
// trusted. One value repeated (Qt joins repeated header lines with ", ") counts once.
std::optional<qint64> declaredLength(const QNetworkReply *reply) {
    if (!reply->hasRawHeader("Content-Length"))
        return 0;
    std::optional<qint64> length;
    for (const QByteArray &part : reply->rawHeader("Content-Length").split(',')) {
        const QByteArray digits = part.trimmed();
        bool ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
        const qint64 value = ok ? digits.toLongLong(&ok) : 0;
        if (!ok || (length && *length != value))
            return std::nullopt;
        length = value;
    }
    return length;
}

// A redirection the transport did not follow (to a scheme it does not speak): the response is
// no answer of the service.
bool isUnfollowedRedirect(int status, const QNetworkReply *reply) {
    switch (status) {
    case 301:
    case 302:
    case 303:
    case 305:
    case 307:
    case 308:
        return !reply->rawHeader("Location").isEmpty();
    default:
        return false;
    }
}

// Redirections followed at most for one request (Qt's own limit, 50, is never reached).
constexpr int MostRedirections = 20;

// Room for the declared length at most this large is made before the body arrives; a larger
// body grows as it comes, so that a false length cannot claim much memory.
constexpr qint64 LargestReservation = 64 * 1024 * 1024;

} // namespace

NetworkHttpTransport::NetworkHttpTransport(QObject *parent)
    : QObject(parent) {
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &NetworkHttpTransport::onConnectTimeout);
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &NetworkHttpTransport::continueReading);
}

NetworkHttpTransport::~NetworkHttpTransport() {
    // A request in flight stops here and reports nothing.
    abandonReply();
}

QNetworkAccessManager &NetworkHttpTransport::manager() {
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setProxyFactory(new SystemProxyFactory);
    }
    return *m_manager;
}

void NetworkHttpTransport::StartRequest() {
    abandonReply();
    ++m_request;
    m_inHandler = false;
    m_finishPending = false;
    m_body.clear();
    m_received = 0;
    m_bodyTaker = BodyTaker::Undecided;
    m_pieceSize = settings.transferBufferSize > 0 ? settings.transferBufferSize : 4096;
    m_origin = QUrl(settings.url);
    m_redirections = 0;

    QNetworkRequest request(m_origin);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The manager has no cache, so every request reaches the network. Cache directives for
    // caches on the way are the caller's own headers (Qt's AlwaysNetwork would add them to
    // every GET).
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Each redirection is looked at (onRedirected) before anything goes to its address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    if (!settings.acceptTypes.isEmpty())
        request.setRawHeader("Accept", settings.acceptTypes);
    if (!settings.agent.isEmpty())
        request.setRawHeader("User-Agent", settings.agent);
    // A compressed body would arrive without its declared length (Qt drops it while it
    // decompresses), and a body cut short would then pass for a whole one.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto &[name, value] : settings.headers)
        request.setRawHeader(name, value);

    qCDebug(lcService) << "request to" << request.url().toDisplayString()
                       << (settings.postData.isEmpty() ? "GET" : "POST");
    if (settings.postData.isEmpty()) {
        m_reply = manager().get(request);
    } else {
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        m_reply = manager().post(request, settings.postData);
    }
    m_busy = true;
    boundReadAhead();

    connect(m_reply, &QNetworkReply::requestSent, this, &NetworkHttpTransport::onRequestSent);
    connect(m_reply, &QNetworkReply::metaDataChanged, this,
            &NetworkHttpTransport::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::redirected, this, &NetworkHttpTransport::onRedirected);
    connect(m_reply, &QNetworkReply::readyRead, this, &NetworkHttpTransport::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &NetworkHttpTransport::onFinished);
    if (settings.connectTimeoutMs > 0)
        m_connectTimer.start(settings.connectTimeoutMs);
}

void NetworkHttpTransport::AbortRequest() {
    ++m_request;
    abandonReply();
    m_busy = false;
    m_inHandler = false;
    m_finishPending = false;
    m_body.clear();
    m_piece.clear();
    m_received = 0;
    m_bodyTaker = BodyTaker::Undecided;
}

void NetworkHttpTransport::abandonReply() {
    m_connectTimer.stop();
    m_nextSlice.stop();
    if (auto *r = std::exchange(m_reply, nullptr)) {
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void NetworkHttpTransport::boundReadAhead() {
    // Qt reads no further ahead of this transport than this: a handler that runs a modal loop
    // leaves the rest of the body on the connection. Qt's network thread takes the size only
    // once its side of the request exists, which for a POST (and after a redirection) may come
    // after the reply has been made and told: it is told again once the request has gone out
    // and when the response's head has arrived, before any of its body is read.
    m_reply->setReadBufferSize(qMax<qint64>(m_pieceSize * 16, 256 * 1024));
}

void NetworkHttpTransport::onRequestSent() {
    // The connection stands: how long the server then takes to answer is the caller's watch,
    // not this time-out's.
    m_connectTimer.stop();
    boundReadAhead();
}

void NetworkHttpTransport::onMetaDataChanged() {
    // A status line and headers have arrived: the connection stands.
    m_connectTimer.stop();
    if (m_reply)
        boundReadAhead();
    if (m_inHandler || !m_reply)
        return; // looked at again when the body is read
    if (headIsAcceptable())
        return;
    // Not from inside the reply's announcement of its headers, which an abort would confuse;
    // a piece of the body that comes first fails the request the same way.
    QMetaObject::invokeMethod(
        this,
        [this, request = m_request] {
            if (request == m_request && m_reply && !m_inHandler)
                failRequest();
        },
        Qt::QueuedConnection);
}

void NetworkHttpTransport::onRedirected(const QUrl &target) {
    const QUrl next = m_origin.resolved(target);
    if (++m_redirections > MostRedirections) {
        qCDebug(lcService) << "too many redirections";
        failRequest();
        return;
    }
    if (!ServiceOrigin::isSameService(m_origin, next)) {
        // The body of a POST, with the account's password, never goes to another service.
        qCDebug(lcService) << "redirection to another origin refused:" << next.scheme()
                           << next.host() << next.port();
        failRequest();
        return;
    }
    m_origin = next;
    // The next address needs a connection of its own.
    if (settings.connectTimeoutMs > 0)
        m_connectTimer.start(settings.connectTimeoutMs);
    Q_EMIT m_reply->redirectAllowed();
    if (m_reply)
        boundReadAhead();
}

bool NetworkHttpTransport::headIsAcceptable() const {
    const std::optional<qint64> declared = declaredLength(m_reply);
    if (!declared) {
        qCDebug(lcService) << "unreadable Content-Length:" << m_reply->rawHeader("Content-Length");
        return false;
    }
    if (settings.bodyLimit > 0 && *declared > settings.bodyLimit) {
        qCDebug(lcService) << "declared body of" << *declared << "bytes is past the limit of"
                           << settings.bodyLimit;
        return false;
    }
    return true;
}

bool NetworkHttpTransport::withinBodyLimit(qint64 more) const {
    return settings.bodyLimit <= 0 || more <= settings.bodyLimit - m_received;
}

void NetworkHttpTransport::onReadyRead() {
    m_connectTimer.stop();
    // While a handler runs, its caller reads on once it has returned. Otherwise the next slice
    // reads, once the event loop has had its turn: Qt announces what has arrived in pieces of
    // its read buffer, and the pieces of one announcement after another would otherwise be
    // read without the window's events in between.
    if (!m_inHandler && !m_nextSlice.isActive())
        m_nextSlice.start();
}

void NetworkHttpTransport::continueReading() {
    if (m_inHandler)
        return;
    switch (readPieces()) {
    case Reading::Gone:
        return;
    case Reading::Paused:
        m_nextSlice.start();
        return;
    case Reading::AllRead:
        if (m_finishPending)
            finishRequest();
        return;
    }
}

void NetworkHttpTransport::onFinished() {
    m_connectTimer.stop();
    if (m_inHandler || m_nextSlice.isActive()) {
        m_finishPending = true;
        return;
    }
    finishRequest();
}

void NetworkHttpTransport::onConnectTimeout() {
    if (!m_reply || m_inHandler)
        return;
    qCDebug(lcService) << "no response within" << settings.connectTimeoutMs << "ms";
    // The reply is dropped unheard; the request ends as one that never got a status line.
    if (auto *r = std::exchange(m_reply, nullptr)) {
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
    m_body.clear();
    deliver(Outcome::NoStatus, -1, {}, 0, {});
}

template <typename Handler>
NetworkHttpTransport::Handled NetworkHttpTransport::invoke(const Handler &handler) {
    const quint64 request = m_request;
    const QPointer<NetworkHttpTransport> alive(this);
    bool threw = false;
    m_inHandler = true;
    try {
        handler();
    } catch (const std::exception &e) {
        threw = true;
        qCWarning(lcService) << "handling of a response failed:" << e.what();
    } catch (...) {
        threw = true;
        qCWarning(lcService) << "handling of a response failed";
    }
    if (!alive || m_request != request)
        return Handled::Gone;
    m_inHandler = false;
    return threw ? Handled::Threw : Handled::Continue;
}

NetworkHttpTransport::Handled NetworkHttpTransport::decideBodyTaker() {
    m_bodyTaker = BodyTaker::Transport;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto onBodyStart = events.OnBodyStart;
    if (!onBodyStart || (status != 200 && status != 206))
        return Handled::Continue;
    const QByteArray contentType = m_reply->rawHeader("Content-Type");
    bool taken = false;
    const Handled handled = invoke([&] { taken = onBodyStart(contentType); });
    if (handled == Handled::Continue && taken)
        m_bodyTaker = BodyTaker::Handler;
    return handled;
}

qint64 NetworkHttpTransport::readPiece(qint64 wanted) {
    QByteArray &target = m_bodyTaker == BodyTaker::Handler ? m_piece : m_body;
    if (m_bodyTaker == BodyTaker::Handler)
        m_piece.clear();
    else if (m_body.isEmpty())
        m_body.reserve(qMin(declaredLength(m_reply).value_or(0), LargestReservation));
    // Each piece is read straight onto the end of its buffer.
    const qsizetype before = target.size();
    target.resize(before + wanted);
    const qint64 read = m_reply->read(target.data() + before, wanted);
    target.resize(before + qMax<qint64>(read, 0));
    m_received += qMax<qint64>(read, 0);
    return read;
}

void NetworkHttpTransport::failRequest() {
    abandonReply();
    m_body.clear();
    m_piece.clear();
    deliver(Outcome::Failed, -1, {}, 0, {});
}

NetworkHttpTransport::Reading NetworkHttpTransport::readPieces() {
    QElapsedTimer slice;
    slice.start();
    bool firstPiece = true;
    while (m_reply && m_reply->bytesAvailable() > 0) {
        if (!std::exchange(firstPiece, false) && slice.nsecsElapsed() >= m_readingSlice.count())
            return Reading::Paused;
        Handled handled = Handled::Continue;
        if (m_bodyTaker == BodyTaker::Undecided)
            handled = decideBodyTaker();
        if (handled == Handled::Continue) {
            const qint64 wanted = qMin<qint64>(m_pieceSize, m_reply->bytesAvailable());
            if (!headIsAcceptable()) {
                failRequest();
                return Reading::Gone;
            }
            if (!withinBodyLimit(wanted)) {
                qCDebug(lcService) << "body past the limit of" << settings.bodyLimit << "bytes";
                failRequest();
                return Reading::Gone;
            }
            if (readPiece(wanted) <= 0)
                break;
            const auto onBodyPiece = events.OnBodyPiece;
            if (m_bodyTaker == BodyTaker::Handler && onBodyPiece)
                handled = invoke([&] { onBodyPiece(m_piece); });
        }
        const auto onProgress = events.OnProgress;
        if (handled == Handled::Continue && onProgress) {
            const QByteArray contentType = m_reply->rawHeader("Content-Type");
            const qint64 declared = declaredLength(m_reply).value_or(0);
            handled = invoke([&] { onProgress(contentType, declared, m_received); });
        }
        switch (handled) {
        case Handled::Continue:
            break;
        case Handled::Gone:
            return Reading::Gone;
        case Handled::Threw:
            // A handler of the body failed: the request ends as a failed one.
            failRequest();
            return Reading::Gone;
        }
    }
    return m_reply ? Reading::AllRead : Reading::Gone;
}

void NetworkHttpTransport::finishRequest() {
    m_finishPending = false;
    switch (readPieces()) {
    case Reading::Gone:
        return;
    case Reading::Paused:
        m_finishPending = true;
        m_nextSlice.start();
        return;
    case Reading::AllRead:
        break;
    }

    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->disconnect(this);
    reply->deleteLater();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : -1;
    const QByteArray contentType = reply->rawHeader("Content-Type");
    const std::optional<qint64> readableLength = declaredLength(reply);
    const qint64 declared = readableLength.value_or(0);
    const QByteArray body = std::exchange(m_body, {});
    m_piece.clear();
    const qint64 received = m_received;

    Outcome outcome = Outcome::HttpError;
    // An informational status is no answer: Qt 6.4 ends a redirection to the very same
    // address with one.
    if (isUnfollowedRedirect(status, reply) || (status >= 100 && status < 200) ||
        reply->error() == QNetworkReply::TooManyRedirectsError ||
        reply->error() == QNetworkReply::InsecureRedirectError || !readableLength)
        outcome = Outcome::Failed;
    else if (status == -1)
        outcome = Outcome::NoStatus;
    else if (status == 200 || status == 206)
        outcome = declared != 0 && received != declared ? Outcome::Failed : Outcome::Success;
    qCDebug(lcService) << "request ended: status" << status << "declared" << declared << "received"
                       << received << "network error" << reply->error();
    deliver(outcome, status, contentType, received, body);
}

void NetworkHttpTransport::deliver(Outcome outcome, int status, const QByteArray &contentType,
                                   qint64 length, const QByteArray &body) {
    // Handlers are copied before they run: a handler may rebind the events.
    const HttpTransportEvents handlers = events;
    auto anyError = [&] {
        return invoke([&] {
            if (handlers.OnAnyError)
                handlers.OnAnyError();
        });
    };

    Handled last = Handled::Continue;
    switch (outcome) {
    case Outcome::Success:
        last = invoke([&] {
            if (handlers.OnDone)
                handlers.OnDone(contentType, length, body);
        });
        if (last == Handled::Threw)
            last = anyError();
        break;
    case Outcome::HttpError:
        last = anyError();
        if (last == Handled::Continue)
            last = invoke([&] {
                if (handlers.OnHTTPError)
                    handlers.OnHTTPError(status, body);
            });
        break;
    case Outcome::NoStatus:
        last = anyError();
        if (last == Handled::Continue)
            last = invoke([&] {
                if (handlers.OnHostUnreachable)
                    handlers.OnHostUnreachable();
            });
        break;
    case Outcome::Failed:
        last = anyError();
        break;
    }
    if (last == Handled::Gone)
        return; // abandoned, replaced or destroyed while a handler ran
    m_busy = false;
}
