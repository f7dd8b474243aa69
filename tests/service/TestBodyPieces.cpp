#include "LoopbackHttpServer.h"
#include "TestClass.h"
#include "service/NetworkHttpTransport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <stdexcept>

Q_DECLARE_METATYPE(LoopbackHttpServer::Script)

namespace {

constexpr char Path[] = "/desktop/viewerv0.php";

// A transport whose body handlers take text/xml bodies and record what they are given.
struct PieceTaker {
    NetworkHttpTransport http;
    QStringList events;
    QByteArray pieces;
    int largestPiece = 0;
    bool throwInPiece = false;

    explicit PieceTaker(LoopbackHttpServer &server) {
        http.settings.url = server.url(Path).toString();
        http.settings.postData = "a=1";
        // The answer chooses the delivery: true gets the body in pieces and then OnDone with an
        // empty body, false leaves the whole body to OnDone. The handlers capture this, so the
        // object must not move while the transport can call them.
        http.events.OnBodyStart = [this](const QByteArray &type) {
            events << "start [" + QString::fromLatin1(type) + "]";
            return type == "text/xml";
        };
        http.events.OnBodyPiece = [this](QByteArrayView piece) {
            pieces += piece.toByteArray();
            // Size and bytes are recorded before the throw below, so a refused piece still counts.
            largestPiece = std::max(largestPiece, int(piece.size()));
            if (throwInPiece)
                throw std::runtime_error("piece refused");
        };
        http.events.OnDone = [this](const QByteArray &, qint64 size, const QByteArray &body) {
            events << QString("done %1 [%2]").arg(size).arg(QString::fromLatin1(body));
        };
        http.events.OnAnyError = [this] { events << "anyError"; };
        http.events.OnHTTPError = [this](int code, const QByteArray &body) {
            events << QString("httpError %1 [%2]").arg(code).arg(QString::fromLatin1(body));
        };
    }

    // Gives false if the transport is still busy after 20 seconds. qWaitFor processes events while
    // waiting, so network and timer events of this thread are delivered.
    bool run() {
        http.StartRequest();
        return QTest::qWaitFor([this] { return !http.isBusy(); }, 20000);
    }
};

// Comes to 43897 bytes: 33000 of row tags, 10890 digits and 7 for the outer tags. The rows are
// numbered, so a lost, repeated or swapped piece shows up in the comparison.
QByteArray longBody() {
    QByteArray body = "<r>";
    for (int i = 0; i < 3000; ++i)
        body += "<row>" + QByteArray::number(i) + "</row>";
    return body + "</r>";
}

} // namespace

// A body handed on piece by piece as it arrives, instead of whole at the end.
class TestBodyPieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void throwingPieceHandlerFailsTheRequest();
    void theEventLoopRunsBetweenSlices_data();
    void theEventLoopRunsBetweenSlices();
};

void TestBodyPieces::outcomes_data() {
    QTest::addColumn<LoopbackHttpServer::Script>("script");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QByteArray>("pieces");

    const QByteArray body = longBody();
    const QByteArray size = QByteArray::number(body.size());
    QTest::newRow("xml taken in pieces, done with an empty stream")
        << LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, body)
        << QStringList{"start [text/xml]", "done " + size + " []"} << body;
    // Without a declared length, the size given to OnDone must still equal the bytes received.
    QTest::newRow("xml without declared length")
        << LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, body, false)
        << QStringList{"start [text/xml]", "done " + size + " []"} << body;
    QTest::newRow("another type declined, done with the whole body")
        << LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/html"}, "<p>x</p>")
        << QStringList{"start [text/html]", "done 8 [<p>x</p>]"} << QByteArray();
    QTest::newRow("an error status is never offered")
        << LoopbackHttpServer::response("HTTP/1.1 404 Not Found", {"Content-Type: text/xml"},
                                        "<e/>")
        << QStringList{"anyError", "httpError 404 [<e/>]"} << QByteArray();
    // Six of the 100 declared bytes arrive. They are handed on before the shortfall is known, so a
    // piece handler may have taken data of a request that then fails.
    QTest::newRow("a body shorter than declared fails, after its pieces")
        << LoopbackHttpServer::Script{{"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                                       "Content-Length: 100\r\n\r\n<r>cut"},
                                      true}
        << QStringList{"start [text/xml]", "anyError"} << QByteArray("<r>cut");
    QTest::newRow("an empty body offers nothing")
        << LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "")
        << QStringList{"done 0 []"} << QByteArray();
}

void TestBodyPieces::outcomes() {
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(QStringList, events);
    QFETCH(QByteArray, pieces);

    LoopbackHttpServer server;
    server.script(Path, script);
    PieceTaker taker(server);
    QVERIFY(taker.run());

    QCOMPARE(taker.events, events);
    QCOMPARE(taker.pieces, pieces);
    QVERIFY(taker.largestPiece <= taker.http.settings.transferBufferSize);
}

void TestBodyPieces::throwingPieceHandlerFailsTheRequest() {
    LoopbackHttpServer server;
    server.script(Path, LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"},
                                                     longBody()));
    PieceTaker taker(server);
    taker.throwInPiece = true;
    QVERIFY(taker.run());

    QCOMPARE(taker.events, (QStringList{"start [text/xml]", "anyError"}));
    // Equal only if one piece came: pieces of 4096 and 100 bytes would give a total of 4196
    // against a largest of 4096.
    QCOMPARE(taker.pieces.size(), taker.largestPiece); // nothing read after the first piece
}

void TestBodyPieces::theEventLoopRunsBetweenSlices_data() {
    QTest::addColumn<bool>("declaredLength");
    QTest::newRow("declared length") << true;
    QTest::newRow("read to the end") << false;
}

// With slices of a single piece, the event loop has its turn before every piece after the
// first: the window answers while a large body is read. The reply finishing meanwhile ends the
// request only after the last piece.
void TestBodyPieces::theEventLoopRunsBetweenSlices() {
    QFETCH(bool, declaredLength);
    QByteArray body = "<r>";
    while (body.size() < 512 * 1024)
        body += "<row>" + QByteArray::number(body.size()) + "</row>";
    body += "</r>";
    LoopbackHttpServer server;
    server.script(Path, LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"},
                                                     body, declaredLength));
    PieceTaker taker(server);
    taker.http.setReadingSlice(std::chrono::nanoseconds(0));
    QTimer turn;
    turn.setSingleShot(true);
    turn.setInterval(0);
    // Starts true so that the first piece, which has no earlier piece to wait for, is not counted.
    bool hadTurn = true;
    int piecesWithoutTurn = 0;
    int pieceCount = 0;
    connect(&turn, &QTimer::timeout, [&hadTurn] { hadTurn = true; });
    // Replaces the taker's own piece handler, so largestPiece stays 0 here; the other handlers
    // still fill events.
    taker.http.events.OnBodyPiece = [&](QByteArrayView piece) {
        taker.pieces += piece.toByteArray();
        ++pieceCount;
        // Reading and clearing in one step makes each piece need a fresh timeout. If two pieces
        // came in a row without the timer firing between them, the second would find false and be
        // counted.
        if (!std::exchange(hadTurn, false))
            ++piecesWithoutTurn;
        // A zero timer fires only once control is back in the event loop, never from inside this
        // handler.
        turn.start();
    };
    QVERIFY(taker.run());

    QCOMPARE(taker.events,
             (QStringList{"start [text/xml]", QString("done %1 []").arg(body.size())}));
    QCOMPARE(taker.pieces, body);
    // Keeps the check below from passing on too few pieces: 512 * 1024 bytes in pieces of at most
    // 4096 need at least 128.
    QVERIFY(pieceCount >= 128);
    QCOMPARE(piecesWithoutTurn, 0);
}

VANTIRO_TEST_CLASS(TestBodyPieces)

#include "TestBodyPieces.moc"
