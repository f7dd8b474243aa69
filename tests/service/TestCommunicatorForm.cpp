#include "TestCommunicatorForm.h"

#include "DialogsRecorder.h"
#include "RecordingCommunicatorOwner.h"
#include "RecordingTransport.h"
#include "TestClass.h"
#include "service/TCommunicatorForm.h"

#include "BuildConfig.h"

#include <QTest>
#include <stdexcept>

namespace {

// The service client with a recording transport, a recording owner and a box recorder.
struct Client {
    RecordingTransport http;
    DialogsRecorder dialogs;
    RecordingCommunicatorOwner owner;
    // Declared last because it is given the three recorders: members are built in order and
    // destroyed in reverse, so the recorders exist for the form's whole life.
    TCommunicatorForm form{http, dialogs, owner};

    Client() {
        // A box is recorded among the owner's calls too, to show the order of the two.
        dialogs.onShow = [this](const DialogsRecorder::Box &box) { owner.calls << box.kind; };
    }
};

// The address expected when the environment gives none. One trailing slash is dropped, as the
// client does, so that appending "/desktop/viewerv0.php" does not double it.
QString defaultBaseUrl() {
    QString url = QString::fromUtf8(BuildConfig::BaseUrl);
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString supportUrl() {
    return QString::fromUtf8(BuildConfig::SupportUrl);
}

} // namespace

void TestCommunicatorForm::init() {
    // Presence is kept apart from the value, since empty content alone would not tell an unset
    // variable from one set to nothing.
    m_hadBaseUrl = qEnvironmentVariableIsSet("VANTIRO_BASE_URL");
    m_savedBaseUrl = qgetenv("VANTIRO_BASE_URL");
    qunsetenv("VANTIRO_BASE_URL");
}

// Qt Test calls this after each test function and data row, failed ones included, so an address
// set by a baseUrl row cannot leak into the next one.
void TestCommunicatorForm::cleanup() {
    if (m_hadBaseUrl)
        qputenv("VANTIRO_BASE_URL", m_savedBaseUrl);
    else
        qunsetenv("VANTIRO_BASE_URL");
}

// The rule spread over these rows: control bytes below 0x20, the space, the seven characters
// #%&*+<> and all bytes from 0x80 up become a percent sign with two upper-case hex digits; the
// rest pass through. An ampersand must be encoded, or it would end the field and begin another.
void TestCommunicatorForm::encodeFieldValue_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("encoded");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("space") << QByteArray(" ") << QByteArray("%20");
    QTest::newRow("hash") << QByteArray("#") << QByteArray("%23");
    QTest::newRow("percent") << QByteArray("%") << QByteArray("%25");
    QTest::newRow("ampersand") << QByteArray("&") << QByteArray("%26");
    QTest::newRow("asterisk") << QByteArray("*") << QByteArray("%2A");
    QTest::newRow("plus") << QByteArray("+") << QByteArray("%2B");
    QTest::newRow("less than") << QByteArray("<") << QByteArray("%3C");
    QTest::newRow("greater than") << QByteArray(">") << QByteArray("%3E");
    // An equals sign stays bare even inside a value, unlike in usual form encoding.
    QTest::newRow("unchanged punctuation") << QByteArray("=/:;?!$,@") << QByteArray("=/:;?!$,@");
    QTest::newRow("letters and digits") << QByteArray("AZaz09") << QByteArray("AZaz09");
    QTest::newRow("delete byte") << QByteArray("\x7f") << QByteArray("\x7f");
    // Each input byte is encoded once: the percent sign before y becomes %25, while those written
    // for the space, plus and ampersand are not encoded again.
    QTest::newRow("mixed") << QByteArray("john doe+1&x%y") << QByteArray("john%20doe%2B1%26x%25y");
    QTest::newRow("e acute") << QByteArray("\xe9") << QByteArray("%E9");

    // Every control byte and every byte from 0x80 up: a percent sign and two upper-case digits.
    for (int byte = 0x00; byte < 0x100; ++byte) {
        if (byte >= 0x20 && byte < 0x80)
            continue;
        // The length-and-fill constructor keeps the zero byte, which a C string would lose. In the
        // format, %% gives one percent sign and %02X pads, so byte 0x0A is expected as %0A.
        QTest::addRow("byte 0x%02X", byte)
            << QByteArray(1, char(byte)) << QString::asprintf("%%%02X", byte).toLatin1();
    }
    // Every other byte from 0x21 to 0x7F stays as it is.
    for (int byte = 0x21; byte < 0x80; ++byte) {
        if (QByteArray("#%&*+<>").contains(char(byte)))
            continue;
        QTest::addRow("byte 0x%02X", byte)
            << QByteArray(1, char(byte)) << QByteArray(1, char(byte));
    }
}

void TestCommunicatorForm::encodeFieldValue() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(TCommunicatorForm::EncodeFieldValue(text), encoded);
}

// The request column picks the method to call. Field order matters, since bodies are compared byte
// for byte: slp repeats userAction and stands last in a login or logout, but before action in a
// report.
void TestCommunicatorForm::requestBodies_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<int>("userAction");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("login by the user")
        << "login" << QByteArray() << 1 << "john doe+1"
        << "p&ss%"
        << QByteArray("&vda=1&ac=john%20doe%2B1&pw=p%26ss%25&view=xml&action=login&slp=1");
    QTest::newRow("login with empty fields")
        << "login" << QByteArray() << 1 << ""
        << "" << QByteArray("&vda=1&ac=&pw=&view=xml&action=login&slp=1");
    QTest::newRow("automatic login")
        << "login" << QByteArray() << 0 << "a=b/c:d@e?f"
        << "x#y*z<>"
        << QByteArray("&vda=1&ac=a=b/c:d@e?f&pw=x%23y%2Az%3C%3E&view=xml&action=login&slp=0");
    QTest::newRow("automatic report")
        << "report" << QByteArray("S1") << 0 << "acct"
        << "pw 1" << QByteArray("&vda=1&ac=acct&pw=pw%201&vtSession=S1&slp=0&action=summary");
    // The ë becomes the single byte EB, not the two bytes UTF-8 would use.
    QTest::newRow("report by the user")
        << "report" << QByteArray("7f3a") << 1 << "Zoë"
        << "" << QByteArray("&vda=1&ac=Zo%EB&pw=&vtSession=7f3a&slp=1&action=summary");
    // Account and password are filled in here to show that a logout sends neither.
    QTest::newRow("automatic logout")
        << "logout" << QByteArray("S1") << 0 << "acct"
        << "pw" << QByteArray("&vda=1&action=logout&vtSession=S1&slp=0");
    QTest::newRow("logout by the user")
        << "logout" << QByteArray("S1") << 1 << "acct"
        << "pw" << QByteArray("&vda=1&action=logout&vtSession=S1&slp=1");
}

void TestCommunicatorForm::requestBodies() {
    QFETCH(QString, request);
    QFETCH(QByteArray, session);
    QFETCH(int, userAction);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QByteArray, body);

    Client c;
    c.form.SetSession(session);
    c.form.UserAction = userAction;
    // Login takes the texts as arguments while GetReport asks the owner for them, so both sources
    // get the same values.
    c.owner.accountName = account;
    c.owner.password = password;
    if (request == QLatin1String("login"))
        c.form.Login(account, password);
    else if (request == QLatin1String("report"))
        c.form.GetReport("summary");
    else
        c.form.Logout();

    // The abort comes first, so a request still running is dropped before the new one starts.
    QCOMPARE(c.http.calls, QStringList({"abort", "start"}));
    QCOMPARE(c.http.requests.size(), 1);
    const HttpRequestSettings &sent = c.http.requests.first();
    QCOMPARE(sent.postData, body);
    QCOMPARE(sent.url, defaultBaseUrl() + "/desktop/viewerv0.php");
    QCOMPARE(sent.agent, QByteArray("Mozilla/4.0 (compatable; MSIE 6.0; Windows NT 5.1)"));
    QCOMPARE(sent.acceptTypes, QByteArray("text/html,text/xml,text/plain, */*"));
    QCOMPARE(sent.transferBufferSize, 4096);
    QCOMPARE(sent.connectTimeoutMs, 30000);
    // A report is remembered by its report name, the other two by the word used as their action.
    QCOMPARE(c.form.LastAction(),
             request == QLatin1String("report") ? QByteArray("summary") : request.toLatin1());
}

// Texts go out one byte per character, as in Windows-1252, where the euro sign is 0x80. A
// character with no byte there becomes a question mark, which is not percent-encoded.
void TestCommunicatorForm::accountTextsInServiceCodePage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");

    QTest::newRow("e acute") << QString::fromUtf8("é") << QByteArray("%E9");
    QTest::newRow("y diaeresis") << QString::fromUtf8("ÿ") << QByteArray("%FF");
    QTest::newRow("euro sign") << QString::fromUtf8("€") << QByteArray("%80");
    QTest::newRow("omega") << QString::fromUtf8("Ω") << QByteArray("?");
    QTest::newRow("outside the basic plane") << QString::fromUtf8("😀") << QByteArray("?");
    // A conversion that picks look-alikes would send a plain A here.
    QTest::newRow("fullwidth letter, no look-alike") << QString::fromUtf8("Ａ") << QByteArray("?");
    // The omega and the emoji give one question mark each, though the emoji takes two UTF-16 units
    // in the QString.
    QTest::newRow("mixed") << QString::fromUtf8("aΩ😀b é") << QByteArray("a??b%20%E9");
    // Half a surrogate pair is replaced by itself and must not swallow the x after it.
    QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) + "x" << QByteArray("?x");
}

void TestCommunicatorForm::accountTextsInServiceCodePage() {
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);

    Client c;
    c.form.Login(text, text);
    QCOMPARE(c.http.requests.size(), 1);
    QCOMPARE(c.http.requests.first().postData,
             "&vda=1&ac=" + encoded + "&pw=" + encoded + "&view=xml&action=login&slp=0");
}

// A login forgets the old session locally: one request goes out, no logout for HELD is sent, and
// the session is already gone before any response arrives.
void TestCommunicatorForm::loginDropsHeldSessionWithoutLogout() {
    Client c;
    c.form.SetSession("HELD");
    c.form.UserAction = 1;
    c.form.Login("acct", "pw");

    QCOMPARE(c.http.calls, QStringList({"abort", "start"}));
    QCOMPARE(c.http.requests.size(), 1);
    QCOMPARE(c.http.requests.first().postData,
             QByteArray("&vda=1&ac=acct&pw=pw&view=xml&action=login&slp=1"));
    QCOMPARE(c.form.SessionID(), QByteArray());
    QVERIFY(!c.form.HasSession());
    QCOMPARE(c.form.LastAction(), QByteArray("login"));
}

// Without a session GetReport must return before its abort. Otherwise a report asked for too early
// would cancel the login that is still running.
void TestCommunicatorForm::getReportWithoutSessionDoesNothing() {
    Client c;
    c.form.Login("acct", "pw");
    QVERIFY(c.http.isBusy());

    c.form.GetReport("summary");

    QCOMPARE(c.http.calls, QStringList({"abort", "start"}));
    QVERIFY(c.http.isBusy());
    QCOMPARE(c.form.LastAction(), QByteArray("login"));
    // Looks at the transport's current settings, not the recorded request, to show that the
    // pending login's body was not overwritten.
    QCOMPARE(c.http.settings.postData,
             QByteArray("&vda=1&ac=acct&pw=pw&view=xml&action=login&slp=0"));
}

void TestCommunicatorForm::getReportCarriesEditedFieldTexts() {
    Client c;
    c.owner.accountName = "first";
    c.owner.password = "one";
    c.form.Login("first", "one");
    // Set after Login, because Login clears a held session and GetReport sends nothing without
    // one.
    c.form.SetSession("S");

    // The report takes the owner's texts as they are now, not those the login was given.
    c.owner.accountName = "second user";
    c.owner.password = QString::fromUtf8("tw€");
    c.form.GetReport("other");

    QCOMPARE(c.http.requests.size(), 2);
    QCOMPARE(c.http.requests.last().postData,
             QByteArray("&vda=1&ac=second%20user&pw=tw%80&vtSession=S&slp=0&action=summary"));
    // The report name only says what the response answers; the action sent is "summary".
    QCOMPARE(c.form.LastAction(), QByteArray("other"));
}

// With no session to end, Logout still cancels the running login, empties the post data and
// records itself as the last action, but starts no request.
void TestCommunicatorForm::logoutWithoutSessionAbortsOnly() {
    Client c;
    c.form.Login("acct", "pw");
    c.form.Logout();

    QCOMPARE(c.http.calls, QStringList({"abort", "start", "abort"}));
    QCOMPARE(c.http.requests.size(), 1);
    QVERIFY(!c.http.isBusy());
    QCOMPARE(c.http.settings.postData, QByteArray());
    QCOMPARE(c.form.LastAction(), QByteArray("logout"));
}

void TestCommunicatorForm::sessionIdGoesOutUnencoded() {
    Client c;
    // Holds bytes that EncodeFieldValue would change, so encoding the session by mistake would
    // alter both bodies.
    const QByteArray session("a b+c%&\xe9");
    c.form.SetSession(session);
    c.owner.accountName = "acct";
    c.owner.password = "pw";
    c.form.GetReport("summary");
    c.form.Logout();

    QCOMPARE(c.http.requests.size(), 2);
    QCOMPARE(c.http.requests.at(0).postData,
             "&vda=1&ac=acct&pw=pw&vtSession=" + session + "&slp=0&action=summary");
    QCOMPARE(c.http.requests.at(1).postData,
             "&vda=1&action=logout&vtSession=" + session + "&slp=0");
    // Logout leaves the session to the response dispatch.
    QCOMPARE(c.form.SessionID(), session);
    QVERIFY(c.form.HasSession());
}

// An empty variable counts as unset. Only one slash is removed, so an address ending in two keeps
// one, and its viewer address then has a double slash before desktop.
void TestCommunicatorForm::baseUrl_data() {
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("baseUrl");

    QTest::newRow("not set") << false << QByteArray() << defaultBaseUrl();
    QTest::newRow("empty") << true << QByteArray() << defaultBaseUrl();
    QTest::newRow("local service")
        << true << QByteArray("http://127.0.0.1:8080") << "http://127.0.0.1:8080";
    QTest::newRow("one trailing slash dropped")
        << true << QByteArray("http://dev.example/") << "http://dev.example";
    QTest::newRow("only one trailing slash dropped")
        << true << QByteArray("http://dev.example//") << "http://dev.example/";
}

void TestCommunicatorForm::baseUrl() {
    QFETCH(bool, set);
    QFETCH(QByteArray, environment);
    QFETCH(QString, baseUrl);

    // Must come before the Client is built, since the form's addresses are checked straight after
    // construction. The unset case needs nothing, as init has already removed the variable.
    if (set)
        qputenv("VANTIRO_BASE_URL", environment);
    Client c;
    QCOMPARE(c.form.BaseURL, baseUrl);
    QCOMPARE(c.form.ViewerURL, baseUrl + "/desktop/viewerv0.php");
    c.form.Login("a", "b");
    QCOMPARE(c.http.requests.size(), 1);
    QCOMPARE(c.http.requests.first().url, baseUrl + "/desktop/viewerv0.php");
}

// In each failure row DoLogout comes before the user is told, whether by FailedToConnect or by a
// box. The box's kind is recorded among the owner's calls, which makes that order testable.
// errorCode is used by the httpError rows alone.
void TestCommunicatorForm::eventHandlers_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("boxes");

    const QString unreachable = "Error id: 0x002.\n\r\n\r"
                                "Please make sure you are connected to the Internet and try again."
                                "\n\r\n\rContact tech support at " +
                                supportUrl() + " if the problem persists.";
    // The status is written with its decimal digits and no padding: 404 shows as 0x404 and 0 as
    // 0x0.
    auto httpError = [](const QString &digits) {
        return "Error Id: 0x" + digits + ".\n\r\n\rPlease visit " + supportUrl() +
               " and submit a trouble ticket.";
    };

    QTest::newRow("any error") << "anyError" << 0 << QStringList{"DoLogout", "FailedToConnect"}
                               << QStringList();
    QTest::newRow("host unreachable")
        << "hostUnreachable" << 0 << QStringList{"DoLogout", "warning"} << QStringList{unreachable};
    QTest::newRow("HTTP error 404") << "httpError" << 404 << QStringList{"DoLogout", "warning"}
                                    << QStringList{httpError("404")};
    QTest::newRow("HTTP error 500") << "httpError" << 500 << QStringList{"DoLogout", "warning"}
                                    << QStringList{httpError("500")};
    QTest::newRow("HTTP error 204") << "httpError" << 204 << QStringList{"DoLogout", "warning"}
                                    << QStringList{httpError("204")};
    QTest::newRow("HTTP error 0") << "httpError" << 0 << QStringList{"DoLogout", "warning"}
                                  << QStringList{httpError("0")};
    QTest::newRow("progress") << "progress" << 0 << QStringList{"HTTPProgress"} << QStringList();
}

void TestCommunicatorForm::eventHandlers() {
    QFETCH(QString, event);
    QFETCH(int, errorCode);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, boxes);

    // Building the client is enough to have the handlers in place; no request is needed first.
    Client c;
    if (event == QLatin1String("anyError"))
        c.http.events.OnAnyError();
    else if (event == QLatin1String("hostUnreachable"))
        c.http.events.OnHostUnreachable();
    else if (event == QLatin1String("httpError"))
        c.http.events.OnHTTPError(errorCode, "<html>not looked at</html>");
    else
        c.http.events.OnProgress("text/xml", 100, 10);

    QCOMPARE(c.owner.calls, calls);
    QCOMPARE(c.dialogs.texts(), boxes);
    // Checks nothing in rows that expect no box; the comparison above has already fixed their
    // number. as_const keeps the loop from detaching the list.
    for (const DialogsRecorder::Box &box : std::as_const(c.dialogs.boxes)) {
        QCOMPARE(box.kind, QString("warning"));
        QCOMPARE(box.caption, QString("Warning"));
    }
}

// The content type, size and body must reach the owner unchanged, even with text after the closing
// tag: judging the document is left to the owner.
void TestCommunicatorForm::doneHandlerErrorReachesTransport() {
    Client c;
    c.http.events.OnDone("text/xml; charset=utf-8", 5, "<a/>x");
    QCOMPARE(c.owner.calls, QStringList{"HTTPDone"});
    QCOMPARE(c.owner.doneContentType, QByteArray("text/xml; charset=utf-8"));
    QCOMPARE(c.owner.doneFileSize, 5);
    QCOMPARE(c.owner.doneStream, QByteArray("<a/>x"));

    // An exception from the owner must pass through the form to the caller of OnDone, with no box
    // shown on the way.
    c.owner.doneThrows = "not a well-formed document";
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.http.events.OnDone("text/xml", 3, "<a"));
    QVERIFY(c.dialogs.boxes.isEmpty());
}

VANTIRO_TEST_CLASS(TestCommunicatorForm)
