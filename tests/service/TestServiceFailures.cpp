#include "TestClass.h"
#include "TransportTests.h"

#include "DialogsRecorder.h"
#include "RecordingCommunicatorOwner.h"
#include "service/NetworkHttpTransport.h"
#include "service/TCommunicatorForm.h"

#include "BuildConfig.h"

#include <QTest>

// The service client over the real transport: what the window is told, and which box it shows,
// for each way a request can fail on the wire.
class TestServiceFailures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serviceClientFailures_data();
    void serviceClientFailures();
};

void TestServiceFailures::serviceClientFailures_data() {
    QTest::addColumn<LoopbackHttpServer::Script>("script");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("doneThrows");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("boxes");

    const QString support = QString::fromUtf8(BuildConfig::SupportUrl);
    // Default arguments do not carry over to a function pointer, so the rows spell out the fourth
    // argument of response() that direct calls may leave out.
    auto respond = &LoopbackHttpServer::response;

    // The first DoLogout and FailedToConnect answer the transport's any-error event, the second
    // DoLogout and the box its HTTP-error event. The status keeps its decimal digits behind the
    // 0x: 404 is shown as 0x404.
    QTest::newRow("404") << respond("HTTP/1.1 404 Not Found", {"Content-Type: text/html"},
                                    "missing", true)
                         << false << false
                         << QStringList{"HTTPProgress", "DoLogout", "FailedToConnect", "DoLogout",
                                        "warning"}
                         << QStringList{"Error Id: 0x404.\n\r\n\rPlease visit " + support +
                                        " and submit a trouble ticket."};
    // A 204 counts as a failure although it is a 2xx status. It has no body, hence no
    // HTTPProgress.
    QTest::newRow("204 empty") << respond("HTTP/1.1 204 No Content", {}, "", false) << false
                               << false
                               << QStringList{"DoLogout", "FailedToConnect", "DoLogout", "warning"}
                               << QStringList{"Error Id: 0x204.\n\r\n\rPlease visit " + support +
                                              " and submit a trouble ticket."};
    QTest::newRow("service unreachable")
        << LoopbackHttpServer::Script{} << true << false
        << QStringList{"DoLogout", "FailedToConnect", "DoLogout", "warning"}
        << QStringList{"Error id: 0x002.\n\r\n\rPlease make sure you are connected to the "
                       "Internet and try again.\n\r\n\rContact tech support at " +
                       support + " if the problem persists."};
    // 3 of the 50 declared bytes arrive, enough for one HTTPProgress. The transport then reports
    // the any-error event alone, so no box follows.
    QTest::newRow("body cut short")
        << LoopbackHttpServer::Script{{head("HTTP/1.1 200 OK", {"Content-Length: 50"}) + "<a>"}}
        << false << false << QStringList{"HTTPProgress", "DoLogout", "FailedToConnect"}
        << QStringList();
    // HTTPDone is recorded although it throws; the failure calls come after it.
    QTest::newRow("response the window cannot load")
        << respond("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "<a", true) << false << true
        << QStringList{"HTTPProgress", "HTTPDone", "DoLogout", "FailedToConnect"} << QStringList();
    // The window says "Connection to Vantiro failed." (FailedToConnect).
    QTest::newRow("login redirected to another host")
        << respond("HTTP/1.1 307 Temporary Redirect",
                   {"Location: http://127.0.0.2:9/desktop/viewerv0.php"}, "", true)
        << false << false << QStringList{"DoLogout", "FailedToConnect"} << QStringList();
    QTest::newRow("success") << respond("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "<a/>", true)
                             << false << false << QStringList{"HTTPProgress", "HTTPDone"}
                             << QStringList();
}

void TestServiceFailures::serviceClientFailures() {
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(bool, refused);
    QFETCH(bool, doneThrows);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, boxes);

    LoopbackHttpServer server;
    server.script(ViewerPath, script);
    const ScopedBaseUrl base(refused ? "http://127.0.0.1:" +
                                           QByteArray::number(LoopbackHttpServer::closedPort())
                                     : server.url("").toString().toLatin1());
    NetworkHttpTransport http;
    DialogsRecorder dialogs;
    RecordingCommunicatorOwner owner;
    dialogs.onShow = [&](const DialogsRecorder::Box &box) { owner.calls << box.kind; };
    if (doneThrows) {
        owner.doneThrows = "not a well-formed document";
        // Has to be announced before the login. A message that never comes fails the row, so this
        // also proves that the exception was logged.
        QTest::ignoreMessage(QtWarningMsg,
                             "handling of a response failed: not a well-formed document");
    }
    // Declared last, so it is destroyed before the transport, dialogs and owner it was given.
    TCommunicatorForm form(http, dialogs, owner);

    form.UserAction = 1;
    form.Login("acct", "pw");
    WAIT_IDLE(http);

    QCOMPARE(owner.calls, calls);
    QCOMPARE(dialogs.texts(), boxes);
}

VANTIRO_TEST_CLASS(TestServiceFailures)

#include "TestServiceFailures.moc"
