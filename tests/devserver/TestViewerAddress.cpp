/*
 * Posts viewer requests to a running devserver and checks the XML documents that come back. A
 * request goes out through HttpExchange, verifyViewerAnswer checks the reply and fills a
 * ResponseDocument, and the test then compares header fields, sites and rows. Failures are told
 * apart by the eid field: 1 for malformed requests, 2 for refused logins, 4 for bad sessions, 5
 * for unknown actions, 6 for wrong methods, with 0 for success. The tests share the server started
 * in initTestCase, except largeReport, and those that need a session log in for one themselves.
 */
#include "DevServerProcess.h"
#include "TestClass.h"
#include "ViewerRequests.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The real vantiro-devserver process over loopback HTTP, at the viewer address: logins, the
// summary report and its refresh, logouts, service errors for bad sessions and malformed
// requests, a large account.
class TestViewerAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void login_data();
    void login();
    void summaryWithSession();
    void summaryWithBadSession_data();
    void summaryWithBadSession();
    void logoutEndsSession();
    void malformedRequests_data();
    void malformedRequests();
    void largeReport();

private:
    QTemporaryDir m_dir;
    // Shared by the tests and kept running between them. Its counters grow with a refresh, so
    // tests should compare two reports rather than expect fixed numbers.
    std::unique_ptr<DevServerProcess> m_server;
};

void TestViewerAddress::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The bytes are UTF-8: \xC3\xBC is ü and \xE2\x82\xAC is the euro sign. The "plus" line ends
    // in \r\n while the others end in \n, so its logins succeed only if the \r is not taken as
    // part of the password.
    const QString accounts = writeFile(m_dir, QStringLiteral("accounts.txt"),
                                       "# test accounts\n"
                                       "demo:demo\n"
                                       "J\xC3\xBCrgen:Kennwort\xE2\x82\xAC:1\n"
                                       "plus:a+b\r\n"
                                       "space:a b\n"
                                       "nosites:nosites:0\n");
    m_server = std::make_unique<DevServerProcess>(QStringList{"--accounts", accounts});
    QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
}

// The values are percent-encoded already, just as the request carries them.
void TestViewerAddress::login_data() {
    QTest::addColumn<QByteArray>("ac");
    QTest::addColumn<QByteArray>("pw");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("demo account") << QByteArray("demo") << QByteArray("demo") << true;
    QTest::newRow("wrong password") << QByteArray("demo") << QByteArray("demo2") << false;
    QTest::newRow("unknown account") << QByteArray("nobody") << QByteArray("demo") << false;
    // The fields are there but empty, which makes this a refused login with eid 2. A field that is
    // missing altogether is a malformed request with eid 1, see "login without password" below.
    QTest::newRow("empty fields") << QByteArray() << QByteArray() << false;
    QTest::newRow("letter case of the name") << QByteArray("DEMO") << QByteArray("demo") << false;
    // In windows-1252 %FC is ü and %80 is the euro sign. The accounts file holds the same text in
    // UTF-8, so the two match only after conversion.
    QTest::newRow("windows-1252 name and password")
        << QByteArray("J%FCrgen") << QByteArray("Kennwort%80") << true;
    // Read as windows-1252, %C3%BC is two characters and not ü, so the name is unknown although
    // these are the very bytes in the accounts file.
    QTest::newRow("UTF-8 bytes of the name")
        << QByteArray("J%C3%BCrgen") << QByteArray("Kennwort%80") << false;
    QTest::newRow("encoded plus") << QByteArray("plus") << QByteArray("a%2Bb") << true;
    // A plus stands for itself here, unlike in HTML form encoding, where it means a blank.
    // Decoding it that way would break this row and let "plus for a blank" through.
    QTest::newRow("literal plus is no blank") << QByteArray("plus") << QByteArray("a+b") << true;
    QTest::newRow("blank as %20") << QByteArray("space") << QByteArray("a%20b") << true;
    QTest::newRow("plus for a blank") << QByteArray("space") << QByteArray("a+b") << false;
}

void TestViewerAddress::login() {
    QFETCH(QByteArray, ac);
    QFETCH(QByteArray, pw);
    QFETCH(bool, accepted);

    const HttpReply reply = HttpExchange::post(m_server->port(), loginBody(ac, pw));
    ResponseDocument doc;
    verifyViewerAnswer(reply, doc);
    // A failed check in a helper ends only the helper; without this return the test would go on
    // with a document that may not be filled.
    if (QTest::currentTestFailed())
        return;
    if (!accepted) {
        // Wrong password, unknown name and empty fields get the same error and text, so the reply
        // does not show whether the account exists.
        verifyServiceError(doc, QStringLiteral("login"), QStringLiteral("2"));
        QCOMPARE(doc.header.value(QStringLiteral("msg")),
                 QStringLiteral("Invalid account name or password."));
        return;
    }
    QCOMPARE(doc.header.value(QStringLiteral("action")), QStringLiteral("login"));
    QCOMPARE(doc.header.value(QStringLiteral("eid")), QStringLiteral("0"));
    // An empty and a null QString compare equal, so an empty msg passes.
    QCOMPARE(doc.header.value(QStringLiteral("msg")), QString());
    // The id differs from login to login, so its form is checked and not its value.
    QVERIFY(sessionPattern.match(doc.header.value(QStringLiteral("sessionid"))).hasMatch());
    // The login answer carries no report: it says 0 sites even for "demo", whose summary has five.
    QCOMPARE(doc.header.value(QStringLiteral("sites")), QStringLiteral("0"));
    QVERIFY(!doc.hasBody);
}

void TestViewerAddress::summaryWithSession() {
    const quint16 port = m_server->port();
    const QByteArray session = loginSession(port, "demo", "demo");
    QVERIFY(!session.isEmpty());

    ResponseDocument first;
    verifyViewerAnswer(HttpExchange::post(port, summaryBody(session)), first);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(first.header.value(QStringLiteral("action")), QStringLiteral("summary"));
    QCOMPARE(first.header.value(QStringLiteral("eid")), QStringLiteral("0"));
    QCOMPARE(first.header.value(QStringLiteral("sessionid")), QString::fromLatin1(session));
    QCOMPARE(first.header.value(QStringLiteral("sites")), QStringLiteral("5"));
    QVERIFY(first.hasBody);
    QStringList names;
    for (const ResponseDocument::Site &site : first.sites) {
        names << site.name;
        // Five rows of five cells: a label, then four counters.
        QCOMPARE(site.rows.size(), 5);
        QStringList labels;
        for (const QStringList &row : site.rows) {
            QCOMPARE(row.size(), 5);
            labels << row[0];
            // Cell 0 is the label, so counting starts at 1. The digits check also guards the
            // comparison further down, because toLongLong turns unreadable text into 0 without a
            // word.
            for (int i = 1; i < 5; ++i)
                QVERIFY2(QRegularExpression(QStringLiteral("^\\d+$")).match(row[i]).hasMatch(),
                         qPrintable(row[i]));
        }
        QCOMPARE(labels, QStringList({"Today", "Yesterday", "This Week", "This Month", "Total"}));
    }
    // Names stay encoded in the document. Here a plus does mean a blank and a real plus is %2B, so
    // the fourth name reads "C++ & Friends"; %E9, %DC and %EF are single windows-1252 bytes for é,
    // Ü and ï.
    QCOMPARE(names, QStringList({"www.example.com", "My+Home+Page", "Caf%E9+%DCn%EFcode",
                                 "C%2B%2B+%26+Friends", "shop.example.net"}));

    // A refresh in the same session: today's counters (and the sums over it) have grown,
    // yesterday's have not.
    ResponseDocument second;
    verifyViewerAnswer(HttpExchange::post(port, summaryBody(session)), second);
    if (QTest::currentTestFailed())
        return;
    // Checked before the loop uses the indices 0 to 4.
    QCOMPARE(second.sites.size(), 5);
    for (qsizetype s = 0; s < 5; ++s) {
        // Today, This Week, This Month and Total include the current day, so each of their
        // counters must be strictly higher. Row 1, Yesterday, is left out here and must stay the
        // same as a whole.
        for (const int row : {0, 2, 3, 4}) {
            for (int i = 1; i < 5; ++i)
                QVERIFY(second.sites[s].rows[row][i].toLongLong() >
                        first.sites[s].rows[row][i].toLongLong());
        }
        QCOMPARE(second.sites[s].rows[1], first.sites[s].rows[1]);
    }
}

void TestViewerAddress::summaryWithBadSession_data() {
    QTest::addColumn<QByteArray>("session");

    // Thirty-two characters "0", not zero bytes.
    QTest::newRow("never handed out") << QByteArray(32, '0');
    // The field is sent with no value, so this counts as a bad session. A request without the
    // vtSession field gets eid 1 instead, as malformedRequests shows.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not hexadecimal") << QByteArray("not-a-session");
}

void TestViewerAddress::summaryWithBadSession() {
    QFETCH(QByteArray, session);

    ResponseDocument doc;
    verifyViewerAnswer(HttpExchange::post(m_server->port(), summaryBody(session)), doc);
    if (QTest::currentTestFailed())
        return;
    verifyServiceError(doc, QStringLiteral("summary"), QStringLiteral("4"));
    // Looks for the word alone, so the rest of the message may change without breaking the test.
    QVERIFY(doc.header.value(QStringLiteral("msg")).contains(QStringLiteral("session")));
}

void TestViewerAddress::logoutEndsSession() {
    const quint16 port = m_server->port();
    // Uses a login of its own, so ending the session takes nothing away from other tests.
    const QByteArray session = loginSession(port, "demo", "demo");
    QVERIFY(!session.isEmpty());

    ResponseDocument doc;
    verifyViewerAnswer(HttpExchange::post(port, logoutBody(session)), doc);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(doc.header.value(QStringLiteral("action")), QStringLiteral("logout"));
    QCOMPARE(doc.header.value(QStringLiteral("eid")), QStringLiteral("0"));
    // The answer to a logout no longer names a session, while a summary repeats the id it was
    // asked with.
    QCOMPARE(doc.header.value(QStringLiteral("sessionid")), QString());
    QVERIFY(!doc.hasBody);

    // The same id now fails just like one that was never handed out.
    verifyViewerAnswer(HttpExchange::post(port, summaryBody(session)), doc);
    if (QTest::currentTestFailed())
        return;
    verifyServiceError(doc, QStringLiteral("summary"), QStringLiteral("4"));

    // A second logout of the same session is refused, still as an answer to "logout".
    verifyViewerAnswer(HttpExchange::post(port, logoutBody(session)), doc);
    if (QTest::currentTestFailed())
        return;
    verifyServiceError(doc, QStringLiteral("logout"), QStringLiteral("4"));
}

// The action column is what the answer repeats from the request. It is empty when the method is
// wrong, the body cannot be taken apart or the action is missing; once the fields are read, errors
// about their values carry the action that was sent.
void TestViewerAddress::malformedRequests_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("eid");
    QTest::addColumn<QString>("msg");

    QTest::newRow("empty body") << QByteArray("POST") << QByteArray() << ""
                                << "1"
                                << "Malformed request: the body holds no fields.";
    // The body starts with "&", and the empty piece before it is passed over; the piece complained
    // about is the last one, "action".
    QTest::newRow("piece without =") << QByteArray("POST") << QByteArray("&vda=1&action") << ""
                                     << "1"
                                     << "Malformed request: \"action\" is not a name=value pair.";
    QTest::newRow("no action") << QByteArray("POST")
                               << QByteArray("&vda=1&ac=demo&pw=demo&view=xml&slp=1") << ""
                               << "1"
                               << "Malformed request: missing field \"action\".";
    QTest::newRow("login without password")
        << QByteArray("POST") << QByteArray("&vda=1&ac=demo&view=xml&action=login&slp=1") << "login"
        << "1"
        << "Malformed request: missing field \"pw\".";
    QTest::newRow("bad escape") << QByteArray("POST") << loginBody("demo", "de%zzmo") << ""
                                << "1"
                                << "Malformed request: bad percent-encoding in field \"pw\".";
    // The escape has one digit and is then ended by the "&". The body does hold action=login, yet
    // the expected action is empty: one undecodable field spoils the whole request.
    QTest::newRow("escape cut short")
        << QByteArray("POST") << QByteArray("&vda=1&ac=demo%4&pw=demo&view=xml&action=login&slp=1")
        << ""
        << "1"
        << "Malformed request: bad percent-encoding in field \"ac\".";
    // The request is refused even though the first value is right; neither of the two values is
    // picked.
    QTest::newRow("field twice") << QByteArray("POST") << loginBody("demo", "demo") + "&ac=x"
                                 << ""
                                 << "1"
                                 << "Malformed request: field \"ac\" is given twice.";
    QTest::newRow("vda not 1") << QByteArray("POST")
                               << QByteArray("&vda=2&ac=demo&pw=demo&view=xml&action=login&slp=1")
                               << "login"
                               << "1"
                               << "Malformed request: field \"vda\" must be 1.";
    QTest::newRow("slp not 0 or 1")
        << QByteArray("POST") << QByteArray("&vda=1&ac=demo&pw=demo&view=xml&action=login&slp=x")
        << "login"
        << "1"
        << "Malformed request: field \"slp\" must be 0 or 1.";
    QTest::newRow("view not xml") << QByteArray("POST")
                                  << QByteArray(
                                         "&vda=1&ac=demo&pw=demo&view=html&action=login&slp=1")
                                  << "login"
                                  << "1"
                                  << "Malformed request: field \"view\" must be xml.";
    // A correct name and password do not stand in for the session field.
    QTest::newRow("summary without session field")
        << QByteArray("POST") << QByteArray("&vda=1&ac=demo&pw=demo&slp=0&action=summary")
        << "summary"
        << "1"
        << "Malformed request: missing field \"vtSession\".";
    QTest::newRow("logout without session field")
        << QByteArray("POST") << QByteArray("&vda=1&action=logout&slp=0") << "logout"
        << "1"
        << "Malformed request: missing field \"vtSession\".";
    // The body has no vtSession either, but the error is about the action: which fields are
    // required depends on the action, so that is settled first.
    QTest::newRow("unknown action")
        << QByteArray("POST") << QByteArray("&vda=1&action=delete&slp=0") << "delete"
        << "5"
        << "Unknown action \"delete\".";
    QTest::newRow("GET") << QByteArray("GET") << QByteArray() << ""
                         << "6"
                         << "The viewer answers POST requests only.";
    // The body is a correct login, so the refusal rests on the method alone, and the action in the
    // body is not repeated.
    QTest::newRow("PUT") << QByteArray("PUT") << loginBody("demo", "demo") << ""
                         << "6"
                         << "The viewer answers POST requests only.";
}

void TestViewerAddress::malformedRequests() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(QString, action);
    QFETCH(QString, eid);
    QFETCH(QString, msg);

    ResponseDocument doc;
    verifyViewerAnswer(HttpExchange::send(m_server->port(), method, "/desktop/viewerv0.php", body),
                       doc);
    if (QTest::currentTestFailed())
        return;
    verifyServiceError(doc, action, eid);
    QCOMPARE(doc.header.value(QStringLiteral("msg")), msg);
    // A bad request may cost an error answer but not the process, which the following rows and
    // tests still need.
    QCOMPARE(m_server->process().state(), QProcess::Running);
}

void TestViewerAddress::largeReport() {
    // Needs a server of its own for the switches. There is no --accounts here, so "demo" is an
    // account the server has by itself.
    DevServerProcess server(
        {"--large-account", "demo", "--large-sites", "40", "--large-rows", "9"});
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const QByteArray session = loginSession(server.port(), "demo", "demo");
    QVERIFY(!session.isEmpty());

    ResponseDocument doc;
    verifyViewerAnswer(HttpExchange::post(server.port(), summaryBody(session)), doc);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(doc.header.value(QStringLiteral("sites")), QStringLiteral("40"));
    // Has to hold before sites 5 and 39 are used below.
    QCOMPARE(doc.sites.size(), 40);
    // Names count from 1 and are padded to four digits, so index 5 is site0006 and index 39 is
    // site0040.
    QCOMPARE(doc.sites[5].name, QStringLiteral("site0006.example.com"));
    QCOMPARE(doc.sites[39].name, QStringLiteral("site0040.example.com"));
    // The usual report has five rows; asking for nine adds four single days, "2 days ago" to "5
    // days ago", between Yesterday and This Week. value(0) gives an empty label for an empty row,
    // where row[0] would be out of range.
    QStringList labels;
    for (const QStringList &row : doc.sites[39].rows)
        labels << row.value(0);
    QCOMPARE(labels, QStringList({"Today", "Yesterday", "2 days ago", "3 days ago", "4 days ago",
                                  "5 days ago", "This Week", "This Month", "Total"}));
    // The labels were compared for the last site alone; for the whole list the row count is
    // enough.
    for (const ResponseDocument::Site &site : doc.sites)
        QCOMPARE(site.rows.size(), 9);
}

VANTIRO_TEST_CLASS(TestViewerAddress)

#include "TestViewerAddress.moc"
