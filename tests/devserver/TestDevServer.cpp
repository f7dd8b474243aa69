// The reference service: its protocol pieces (form bodies, accounts, sessions, site-name
// encoding) directly, and the real vantiro-devserver process over loopback HTTP.

#include "DevServerProcess.h"
#include "HttpExchange.h"
#include "ResponseDocument.h"

#include "Accounts.h"
#include "FormBody.h"
#include "PercentEncoding.h"
#include "SessionTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Compared with the first bytes of an answer. It declares windows-1252, so the reader takes a byte
// such as FC as one character.
const QByteArray xmlDeclaration = R"(<?xml version="1.0" encoding="windows-1252"?>)";
const QRegularExpression sessionPattern(QStringLiteral("^[0-9a-f]{32}$"));

// Name and password go in unchanged, so callers pass them already percent-encoded, for example
// a%2Bb for a+b. This also lets a test send a broken escape on purpose.
QByteArray loginBody(const QByteArray &ac, const QByteArray &pw) {
    return "&vda=1&ac=" + ac + "&pw=" + pw + "&view=xml&action=login&slp=1";
}

// The account and password are sent again along with the session; tests that only care about the
// session use the defaults.
QByteArray summaryBody(const QByteArray &session, const QByteArray &ac = "demo",
                       const QByteArray &pw = "demo") {
    return "&vda=1&ac=" + ac + "&pw=" + pw + "&vtSession=" + session + "&slp=0&action=summary";
}

// A logout names the session but no account, which is why its log line has no account part in
// logHoldsNoSecrets().
QByteArray logoutBody(const QByteArray &session) {
    return "&vda=1&action=logout&vtSession=" + session + "&slp=0";
}

// The client's decoding of a site name: "+" is a blank, then %XX gives a byte; an escape that
// is not hexadecimal, or gives 0, vanishes.
QByteArray clientUrlDecode(QByteArray text) {
    // This has to come before the escapes are resolved: "C%2B%2B+x" becomes "C%2B%2B x" and then
    // "C++ x". The other way round the decoded plus signs would turn into blanks as well.
    text.replace('+', ' ');
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // At the end of the text this can be one byte or none. Moving on by the bytes really taken
        // puts i on the last of them, and the loop's own step then goes past it.
        const QByteArray taken = text.mid(i + 1, 2);
        i += taken.size();
        bool ok = false;
        const int value = taken.toInt(&ok, 16);
        if (ok && !taken.isEmpty() && value >= 1 && value <= 255)
            out += char(value);
    }
    return out;
}

// Passes the length along, so a zero byte inside the string does not cut it short.
QByteArray fromStd(const std::string &s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The checks every answer of the viewer address passes: status 200, the content type exactly
// "text/xml" (once), no compression, the whole declared body, and a well-formed document.
void verifyViewerAnswer(const HttpReply &reply, ResponseDocument &doc) {
    // A failing check returns from this helper only, not from the test that called it. Callers
    // therefore ask QTest::currentTestFailed() afterwards and return themselves, or they would go
    // on with a document that is not filled.
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.headerCount("Content-Type"), 1);
    QCOMPARE(reply.header("Content-Type"), QByteArray("text/xml"));
    QVERIFY(reply.header("Content-Encoding").isNull());
    // The body holds whatever came before the close, so this catches an answer that is shorter or
    // longer than declared.
    QCOMPARE(reply.header("Content-Length"), QByteArray::number(reply.body.size()));
    QVERIFY2(reply.body.startsWith(xmlDeclaration), reply.body.left(80).constData());
    doc = ResponseDocument::parse(reply.body);
    QVERIFY2(doc.wellFormed, qPrintable(doc.error));
    QCOMPARE(doc.rootName, QStringLiteral("response"));
}

// A service error: "eid" not "0", a message, no session, nothing to load.
void verifyServiceError(const ResponseDocument &doc, const QString &action, const QString &eid) {
    QCOMPARE(doc.header.value(QStringLiteral("action")), action);
    QCOMPARE(doc.header.value(QStringLiteral("eid")), eid);
    QVERIFY(!doc.header.value(QStringLiteral("msg")).isEmpty());
    // value() gives an empty string for a missing key too, so the next comparison alone could not
    // tell an empty sessionid element from one that is absent.
    QVERIFY(doc.header.contains(QStringLiteral("sessionid")));
    QCOMPARE(doc.header.value(QStringLiteral("sessionid")), QString());
    QCOMPARE(doc.header.value(QStringLiteral("sites")), QStringLiteral("0"));
    QVERIFY(!doc.hasBody);
}

} // namespace

// Qt Test runs initTestCase() once before the other functions, and it starts two servers: m_server
// with the test accounts and m_updateServer with the update folder. Tests that need neither
// special switches nor a shutdown share these two, so they must leave them running. Tests of a
// switch, of the log or of stopping start a server of their own. The protocol tests call the
// service's classes directly and need no process.
class TestDevServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // protocol pieces
    void formBody_data();
    void formBody();
    void accountEntry_data();
    void accountEntry();
    void accountsFileNamesTheLine_data();
    void accountsFileNamesTheLine();
    void sessionExpiresAfterIdleTime();
    void sessionEndsAtClose();
    void sessionIdentifiersAreRandom();
    void siteNamesSurviveTheClientsDecoding();

    // the real server
    void login_data();
    void login();
    void summaryWithSession();
    void summaryWithBadSession_data();
    void summaryWithBadSession();
    void logoutEndsSession();
    void malformedRequests_data();
    void malformedRequests();
    void largeReport();
    void updateFolder_data();
    void updateFolder();
    void statusSwitch_data();
    void statusSwitch();
    void cutBodies();
    void delaySwitch();
    void logHoldsNoSecrets();
    void helpPrintsUsage();
    void badCommandLines_data();
    void badCommandLines();
    void stopsCleanly_data();
    void stopsCleanly();

private:
    // Logs in and returns the session identifier, or an empty array when the login failed for
    // whatever reason.
    QByteArray loginSession(quint16 port, const QByteArray &ac, const QByteArray &pw);
    QString writeFile(const QString &name, const QByteArray &content);

    // Declared before the servers and so destroyed after them: the folder with their accounts file
    // and update files is removed last.
    QTemporaryDir m_dir;
    QString m_accountsFile;
    QString m_updateDir;
    std::unique_ptr<DevServerProcess> m_server;
    std::unique_ptr<DevServerProcess> m_updateServer;
};

// The name is relative to the temporary folder and may contain a sub-folder, which must exist
// already. An existing file of that name is overwritten.
QString TestDevServer::writeFile(const QString &name, const QByteArray &content) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // The QVERIFY macros return without a value and cannot be used in a function that returns a
    // string, so a failed write ends the whole run with qFatal().
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray TestDevServer::loginSession(quint16 port, const QByteArray &ac, const QByteArray &pw) {
    // The status is not looked at. No connection, a broken document and a refused login all end in
    // an empty identifier, so a test that goes on with the session first checks that it is not
    // empty.
    const ResponseDocument doc =
        ResponseDocument::parse(HttpExchange::post(port, loginBody(ac, pw)).body);
    return doc.header.value(QStringLiteral("sessionid")).toLatin1();
}

void TestDevServer::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The accounts file is UTF-8 while the requests use windows-1252: the euro sign is three bytes
    // here and the single byte %80 in login_data(). The entry with the CRLF ending checks that the
    // carriage return does not become part of the password, and the last two entries with a third
    // field set their number of sites.
    m_accountsFile =
        writeFile(QStringLiteral("accounts.txt"), "# test accounts\n"
                                                  "demo:demo\n"
                                                  "J\xC3\xBCrgen:Kennwort\xE2\x82\xAC:1\n"
                                                  "plus:a+b\r\n"
                                                  "space:a b\n"
                                                  "nosites:nosites:0\n");
    m_server = std::make_unique<DevServerProcess>(QStringList{"--accounts", m_accountsFile});
    QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));

    // Creates the update folder and its sub-folder in one go; writeFile() does not create folders,
    // so this has to come first.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("update/sub")));
    m_updateDir = m_dir.filePath(QStringLiteral("update"));
    // Lies beside the update folder, not in it. updateFolder() looks for this text in every
    // answer, so it must stay the same in both places.
    writeFile(QStringLiteral("secret.txt"), "outside the update folder\n");
    writeFile(QStringLiteral("update/updater.info"),
              "#version=0.1.05020101.1\r\n#url=http://127.0.0.1/desktop/vantiroda.exe\r\n");
    // The length is given because the content has a zero byte, at which a plain literal would end.
    // Seven bytes 300 times make 2100 bytes, with line ends and a byte above 7F among them, so a
    // change made by text handling would show.
    writeFile(QStringLiteral("update/vantiroda.exe"),
              QByteArray("MZ\x00\x01\xFF\r\n", 7).repeated(300));
    writeFile(QStringLiteral("update/vantiroda.exe.minisig"), "untrusted comment: test\n");
    writeFile(QStringLiteral("update/sub/inner.txt"), "inner\n");
    // The link itself is inside the update folder and its target outside, so the path looks
    // harmless until the link is followed.
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("secret.txt")),
                        m_dir.filePath(QStringLiteral("update/link.info"))));
    m_updateServer = std::make_unique<DevServerProcess>(QStringList{"--update-dir", m_updateDir});
    QVERIFY2(m_updateServer->start(), qPrintable(m_updateServer->errorText()));
}

// ---- protocol pieces -------------------------------------------------------------------------

void TestDevServer::formBody_data() {
    // A row either lists the fields that parsing must yield or names a part of the expected error;
    // the field list of an error row stays empty.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("fields"); // name=value, values as Latin-1 bytes
    QTest::addColumn<QString>("error");

    // The body starts with "&", which must not count as an empty piece. %FC stands for one byte,
    // %2B becomes a plus and %20 a blank.
    QTest::newRow("login body of the client")
        << QByteArray("&vda=1&ac=J%FCrgen&pw=a%2Bb%20c&view=xml&action=login&slp=1")
        << QStringList{"vda=1", "ac=J\u00FCrgen", "pw=a+b c", "view=xml", "action=login", "slp=1"}
        << QString();
    // Common form decoding would make this a blank. Here a blank travels as %20 and a plus stands
    // for itself.
    QTest::newRow("plus stays a plus")
        << QByteArray("&pw=a+b") << QStringList{"pw=a+b"} << QString();
    QTest::newRow("lower-case hex, empty value")
        << QByteArray("&ac=%e9&pw=") << QStringList{"ac=\u00E9", "pw="} << QString();
    // The first "=" ends the name and any later one belongs to the value, so the value here is
    // "a=b/c:d@e?f".
    QTest::newRow("reserved bytes sent raw")
        << QByteArray("&ac=a=b/c:d@e?f") << QStringList{"ac=a=b/c:d@e?f"} << QString();
    QTest::newRow("empty body") << QByteArray() << QStringList() << "no fields";
    QTest::newRow("piece without =")
        << QByteArray("&vda=1&ac") << QStringList() << "not a name=value pair";
    QTest::newRow("escape not hexadecimal")
        << QByteArray("&ac=%G1") << QStringList() << "bad percent-encoding in field \"ac\"";
    // The second field is the faulty one, so the message must name the field at fault and not just
    // the first.
    QTest::newRow("escape cut short")
        << QByteArray("&ac=x&pw=ab%4") << QStringList() << "bad percent-encoding in field \"pw\"";
    QTest::newRow("field twice") << QByteArray("&ac=1&ac=2") << QStringList()
                                 << "field \"ac\" is given twice";
}

void TestDevServer::formBody() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, fields);
    QFETCH(QString, error);

    try {
        const FormBody form = FormBody::parse(body.toStdString());
        // Reached only if parse() did not throw, so a row that expects an error fails here.
        QVERIFY2(error.isEmpty(), "no error was raised");
        for (const QString &field : fields) {
            // Splits the expectation at its first "=" in the same way as the parser: section 0 is
            // the name, and everything from section 1 on, further "=" signs included, is the
            // value.
            const QString name = field.section('=', 0, 0);
            const std::optional<std::string> value = form.value(name.toStdString());
            QVERIFY2(value, qPrintable(name));
            QCOMPARE(QString::fromLatin1(fromStd(*value)), field.section('=', 1));
        }
    } catch (const FormBodyError &e) {
        // The first condition makes an exception fail in rows that expect success; since every
        // string contains the empty one, contains() alone would let it pass.
        QVERIFY2(!error.isEmpty() && QString::fromUtf8(e.what()).contains(error), e.what());
    }
}

void TestDevServer::accountEntry_data() {
    QTest::addColumn<QByteArray>("entry"); // UTF-8
    QTest::addColumn<QByteArray>("name");  // windows-1252
    QTest::addColumn<QByteArray>("password");
    // An entry without a count and one with the count 0 are different things, so absence needs a
    // number of its own.
    QTest::addColumn<int>("sites"); // -1: the standard report
    QTest::addColumn<QString>("error");

    QTest::newRow("name and password")
        << QByteArray("demo:demo") << QByteArray("demo") << QByteArray("demo") << -1 << QString();
    QTest::newRow("number of sites")
        << QByteArray("solo:pw:1") << QByteArray("solo") << QByteArray("pw") << 1 << QString();
    QTest::newRow("no sites") << QByteArray("none:pw:0") << QByteArray("none") << QByteArray("pw")
                              << 0 << QString();
    // Entries come in as UTF-8 and are kept as windows-1252: the two bytes C3 BC become FC, and
    // the three bytes of the euro sign become 80.
    QTest::newRow("windows-1252 bytes")
        << QByteArray("J\xC3\xBCrgen:Kennwort\xE2\x82\xAC") << QByteArray("J\xFCrgen")
        << QByteArray("Kennwort\x80") << -1 << QString();
    // Without the doubling that C++ needs, the entry reads a\:b:c\\d. The escaped colon does not
    // separate, so the name is a:b and the password c\d.
    QTest::newRow("escaped colon and backslash")
        << QByteArray("a\\:b:c\\\\d") << QByteArray("a:b") << QByteArray("c\\d") << -1 << QString();
    // Blanks are part of the name and the password; trimming them would change what a login must
    // send.
    QTest::newRow("blanks kept") << QByteArray(" x : y ") << QByteArray(" x ") << QByteArray(" y ")
                                 << -1 << QString();
    QTest::newRow("empty password")
        << QByteArray("x:") << QByteArray("x") << QByteArray() << -1 << QString();
    QTest::newRow("no password") << QByteArray("x") << QByteArray() << QByteArray() << -1
                                 << "expected name:password";
    QTest::newRow("four fields") << QByteArray("a:b:1:2") << QByteArray() << QByteArray() << -1
                                 << "expected name:password";
    QTest::newRow("empty name") << QByteArray(":pw") << QByteArray() << QByteArray() << -1
                                << "name is empty";
    QTest::newRow("sites not a number")
        << QByteArray("a:b:x") << QByteArray() << QByteArray() << -1 << "number of sites";
    QTest::newRow("too many sites")
        << QByteArray("a:b:100001") << QByteArray() << QByteArray() << -1 << "number of sites";
    // A valid UTF-8 character that windows-1252 has no byte for. The row after it has a byte that
    // cannot occur in UTF-8 at all, and both are reported with the same wording.
    QTest::newRow("not in windows-1252")
        << QByteArray("\xE4\xB8\xAD:pw") << QByteArray() << QByteArray() << -1 << "windows-1252";
    QTest::newRow("not UTF-8") << QByteArray("a:\xFF") << QByteArray() << QByteArray() << -1
                               << "windows-1252";
    QTest::newRow("backslash at the end")
        << QByteArray("a:b\\") << QByteArray() << QByteArray() << -1 << "backslash";
}

void TestDevServer::accountEntry() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, password);
    QFETCH(int, sites);
    QFETCH(QString, error);

    try {
        const Account account = Accounts::parseEntry(entry.toStdString());
        QVERIFY2(error.isEmpty(), "no error was raised");
        QCOMPARE(fromStd(account.name), name);
        QCOMPARE(fromStd(account.password), password);
        // Maps a missing count to the -1 used in the rows.
        QCOMPARE(account.sites.value_or(-1), sites);
    } catch (const AccountsError &e) {
        QVERIFY2(!error.isEmpty() && QString::fromUtf8(e.what()).contains(error), e.what());
    }
}

void TestDevServer::accountsFileNamesTheLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("bad line after comments and blanks")
        << QByteArray("# accounts\n\ndemo:demo\r\nbroken\n") << "accounts.txt:4: expected";
    QTest::newRow("account twice")
        << QByteArray("a:1\na:2\n") << "accounts.txt:2: the account \"a\" is given twice";
}

void TestDevServer::accountsFileNamesTheLine() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);

    try {
        Accounts::parseText(text.toStdString(), "accounts.txt");
        // QFAIL() records the failure and returns without throwing, so the handler below does not
        // see it.
        QFAIL("no error was raised");
    } catch (const AccountsError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(error), e.what());
    }
}

void TestDevServer::sessionExpiresAfterIdleTime() {
    std::chrono::steady_clock::time_point now{};
    // The table asks the lambda for the time, and the lambda reads the local variable by
    // reference. Each "now +=" below therefore moves the table's clock at once and nothing has to
    // wait.
    SessionTable table(10s, [&now] { return now; });
    const std::string id = table.open("demo");

    now += 9s;
    SessionTable::Use use = table.useForReport(id);
    QVERIFY(use.status == SessionTable::Status::Valid);
    QCOMPARE(use.account, std::string("demo"));
    // Counts the reports before this one, so the first use gives 0 and the next one 1.
    QCOMPARE(use.earlierReports, 0);

    now += 9s; // 18 s after the login, but only 9 s after the last report
    use = table.useForReport(id);
    QVERIFY(use.status == SessionTable::Status::Valid);
    QCOMPARE(use.earlierReports, 1);

    // Exactly ten seconds without use is already too long: the limit itself counts as expired.
    now += 10s;
    QVERIFY(table.useForReport(id).status == SessionTable::Status::Expired);
    // The call that finds a session expired also removes it, so the same identifier is unknown
    // from then on.
    QVERIFY(table.useForReport(id).status == SessionTable::Status::Unknown);

    // Closing does not revive an idle session: after ten seconds close() reports it as expired,
    // not as valid.
    const std::string idle = table.open("demo");
    now += 10s;
    QVERIFY(table.close(idle) == SessionTable::Status::Expired);
}

void TestDevServer::sessionEndsAtClose() {
    std::chrono::steady_clock::time_point now{};
    SessionTable table(10s, [&now] { return now; });
    const std::string id = table.open("demo");
    QVERIFY(table.close(id) == SessionTable::Status::Valid);
    QVERIFY(table.useForReport(id).status == SessionTable::Status::Unknown);
    // Closing removes the entry, so a second close finds nothing. The clock stands still in this
    // test, which rules out expiry as the cause.
    QVERIFY(table.close(id) == SessionTable::Status::Unknown);
}

void TestDevServer::sessionIdentifiersAreRandom() {
    SessionTable table(10s);
    QSet<QByteArray> seen;
    for (int i = 0; i < 500; ++i) {
        const QByteArray id = fromStd(table.open("demo"));
        QVERIFY2(sessionPattern.match(QString::fromLatin1(id)).hasMatch(), id.constData());
        seen.insert(id);
    }
    // A set keeps equal entries once, so any repeated identifier would make it smaller than 500.
    QCOMPARE(seen.size(), 500);
}

void TestDevServer::siteNamesSurviveTheClientsDecoding() {
    // "%41" must have its percent sign encoded, or it would come back as "A". The last name is
    // split into two literals because the c of "code" is a hexadecimal digit and would otherwise
    // be read as part of the escape before it.
    QList<QByteArray> names = {"My Site!",
                               "C++ & Friends",
                               "100%",
                               "a+b",
                               "%41",
                               "<x>\"'&",
                               "Caf\xE9 \xDCn\xEF"
                               "code"};
    // Adds each single byte from 1 to 255. Zero is left out because the client's decoding drops
    // it, so it could not come back.
    for (int b = 1; b < 256; ++b)
        names << QByteArray(1, char(b));
    static const QRegularExpression wireSafe(QStringLiteral("^[A-Za-z0-9%+._~-]*$"));
    for (const QByteArray &name : names) {
        // Two things are asked of each name: its encoded form uses only characters from the
        // pattern, and decoding it as the client does gives the same bytes again.
        const QByteArray encoded = fromStd(PercentEncoding::encodeSiteName(name.toStdString()));
        QVERIFY2(wireSafe.match(QString::fromLatin1(encoded)).hasMatch(), encoded.constData());
        QCOMPARE(clientUrlDecode(encoded), name);
    }
}

// ---- the real server -------------------------------------------------------------------------

void TestDevServer::login_data() {
    QTest::addColumn<QByteArray>("ac");
    QTest::addColumn<QByteArray>("pw");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("demo account") << QByteArray("demo") << QByteArray("demo") << true;
    QTest::newRow("wrong password") << QByteArray("demo") << QByteArray("demo2") << false;
    QTest::newRow("unknown account") << QByteArray("nobody") << QByteArray("demo") << false;
    QTest::newRow("empty fields") << QByteArray() << QByteArray() << false;
    QTest::newRow("letter case of the name") << QByteArray("DEMO") << QByteArray("demo") << false;
    // Matches the UTF-8 entry of the accounts file only if the server compares in windows-1252.
    // The next row sends the name's UTF-8 bytes instead, which are two characters in that encoding
    // and so another name.
    QTest::newRow("windows-1252 name and password")
        << QByteArray("J%FCrgen") << QByteArray("Kennwort%80") << true;
    QTest::newRow("UTF-8 bytes of the name")
        << QByteArray("J%C3%BCrgen") << QByteArray("Kennwort%80") << false;
    QTest::newRow("encoded plus") << QByteArray("plus") << QByteArray("a%2Bb") << true;
    // The next rows complete the picture: both spellings of the plus open the "plus" account,
    // while the "space" account needs %20 and refuses a plus.
    QTest::newRow("literal plus is no blank") << QByteArray("plus") << QByteArray("a+b") << true;
    QTest::newRow("blank as %20") << QByteArray("space") << QByteArray("a%20b") << true;
    QTest::newRow("plus for a blank") << QByteArray("space") << QByteArray("a+b") << false;
}

void TestDevServer::login() {
    QFETCH(QByteArray, ac);
    QFETCH(QByteArray, pw);
    QFETCH(bool, accepted);

    const HttpReply reply = HttpExchange::post(m_server->port(), loginBody(ac, pw));
    ResponseDocument doc;
    verifyViewerAnswer(reply, doc);
    if (QTest::currentTestFailed())
        return;
    if (!accepted) {
        verifyServiceError(doc, QStringLiteral("login"), QStringLiteral("2"));
        // The text is the same for a wrong password and for an unknown account, so the answer does
        // not tell which of the two it was.
        QCOMPARE(doc.header.value(QStringLiteral("msg")),
                 QStringLiteral("Invalid account name or password."));
        return;
    }
    QCOMPARE(doc.header.value(QStringLiteral("action")), QStringLiteral("login"));
    QCOMPARE(doc.header.value(QStringLiteral("eid")), QStringLiteral("0"));
    QCOMPARE(doc.header.value(QStringLiteral("msg")), QString());
    QVERIFY(sessionPattern.match(doc.header.value(QStringLiteral("sessionid"))).hasMatch());
    // A login carries no report. The count is 0 even for the demo account, whose summary lists
    // five sites.
    QCOMPARE(doc.header.value(QStringLiteral("sites")), QStringLiteral("0"));
    QVERIFY(!doc.hasBody);
}

void TestDevServer::summaryWithSession() {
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
    // The announced count has to agree with the five names compared further down.
    QCOMPARE(first.header.value(QStringLiteral("sites")), QStringLiteral("5"));
    QVERIFY(first.hasBody);
    QStringList names;
    for (const ResponseDocument::Site &site : first.sites) {
        names << site.name;
        // Five periods for each site, and in each row a label followed by four counters of digits
        // only.
        QCOMPARE(site.rows.size(), 5);
        QStringList labels;
        for (const QStringList &row : site.rows) {
            QCOMPARE(row.size(), 5);
            labels << row[0];
            for (int i = 1; i < 5; ++i)
                QVERIFY2(QRegularExpression(QStringLiteral("^\\d+$")).match(row[i]).hasMatch(),
                         qPrintable(row[i]));
        }
        QCOMPARE(labels, QStringList({"Today", "Yesterday", "This Week", "This Month", "Total"}));
    }
    // Names are compared in their encoded form, because the parser leaves them as sent: a blank is
    // a plus, and a real plus is %2B.
    QCOMPARE(names, QStringList({"www.example.com", "My+Home+Page", "Caf%E9+%DCn%EFcode",
                                 "C%2B%2B+%26+Friends", "shop.example.net"}));

    // A refresh in the same session: today's counters (and the sums over it) have grown,
    // yesterday's have not.
    ResponseDocument second;
    verifyViewerAnswer(HttpExchange::post(port, summaryBody(session)), second);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(second.sites.size(), 5);
    for (qsizetype s = 0; s < 5; ++s) {
        // Rows 0, 2, 3 and 4 are today, this week, this month and the total, all of which include
        // today. Each of their four counters has to be strictly greater than before, while row 1,
        // yesterday, is compared unchanged below.
        for (const int row : {0, 2, 3, 4}) {
            for (int i = 1; i < 5; ++i)
                QVERIFY(second.sites[s].rows[row][i].toLongLong() >
                        first.sites[s].rows[row][i].toLongLong());
        }
        QCOMPARE(second.sites[s].rows[1], first.sites[s].rows[1]);
    }
}

// An identifier that was not opened, an empty field and one of the wrong form are all answered
// alike with error 4. A body without the field at all is a different case, found in
// malformedRequests_data().
void TestDevServer::summaryWithBadSession_data() {
    QTest::addColumn<QByteArray>("session");

    QTest::newRow("never handed out") << QByteArray(32, '0');
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not hexadecimal") << QByteArray("not-a-session");
}

void TestDevServer::summaryWithBadSession() {
    QFETCH(QByteArray, session);

    ResponseDocument doc;
    verifyViewerAnswer(HttpExchange::post(m_server->port(), summaryBody(session)), doc);
    if (QTest::currentTestFailed())
        return;
    verifyServiceError(doc, QStringLiteral("summary"), QStringLiteral("4"));
    QVERIFY(doc.header.value(QStringLiteral("msg")).contains(QStringLiteral("session")));
}

void TestDevServer::logoutEndsSession() {
    const quint16 port = m_server->port();
    const QByteArray session = loginSession(port, "demo", "demo");
    QVERIFY(!session.isEmpty());

    ResponseDocument doc;
    verifyViewerAnswer(HttpExchange::post(port, logoutBody(session)), doc);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(doc.header.value(QStringLiteral("action")), QStringLiteral("logout"));
    QCOMPARE(doc.header.value(QStringLiteral("eid")), QStringLiteral("0"));
    // The answer to a logout no longer names the session, unlike a summary, which repeats it.
    QCOMPARE(doc.header.value(QStringLiteral("sessionid")), QString());
    QVERIFY(!doc.hasBody);

    // The name and password in this body are still right, so the refusal shows that they do not
    // stand in for a session that has ended.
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

void TestDevServer::malformedRequests_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    // The action that the answer must repeat. It stays empty when the fields could not be parsed,
    // when none is named or when the method is refused, and is filled once the action could be
    // read.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("eid");
    QTest::addColumn<QString>("msg");

    QTest::newRow("empty body") << QByteArray("POST") << QByteArray() << ""
                                << "1"
                                << "Malformed request: the body holds no fields.";
    // The name in the message is the piece itself: the text after the last "&" is "action", with
    // no "=" in it.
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
    // loginBody() does not encode, so the broken escape reaches the server as written here.
    QTest::newRow("bad escape") << QByteArray("POST") << loginBody("demo", "de%zzmo") << ""
                                << "1"
                                << "Malformed request: bad percent-encoding in field \"pw\".";
    QTest::newRow("escape cut short")
        << QByteArray("POST") << QByteArray("&vda=1&ac=demo%4&pw=demo&view=xml&action=login&slp=1")
        << ""
        << "1"
        << "Malformed request: bad percent-encoding in field \"ac\".";
    QTest::newRow("field twice") << QByteArray("POST") << loginBody("demo", "demo") + "&ac=x"
                                 << ""
                                 << "1"
                                 << "Malformed request: field \"ac\" is given twice.";
    // This row and the two after it have every field a login needs and one value out of range, so
    // that value alone is the cause. The action was already read and is repeated.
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
    QTest::newRow("summary without session field")
        << QByteArray("POST") << QByteArray("&vda=1&ac=demo&pw=demo&slp=0&action=summary")
        << "summary"
        << "1"
        << "Malformed request: missing field \"vtSession\".";
    QTest::newRow("logout without session field")
        << QByteArray("POST") << QByteArray("&vda=1&action=logout&slp=0") << "logout"
        << "1"
        << "Malformed request: missing field \"vtSession\".";
    // The other fields are valid, so the request is well formed and gets error 5 instead of 1.
    QTest::newRow("unknown action")
        << QByteArray("POST") << QByteArray("&vda=1&action=delete&slp=0") << "delete"
        << "5"
        << "Unknown action \"delete\".";
    QTest::newRow("GET") << QByteArray("GET") << QByteArray() << ""
                         << "6"
                         << "The viewer answers POST requests only.";
    // The body would be a good login by POST, so the method alone leads to the refusal.
    QTest::newRow("PUT") << QByteArray("PUT") << loginBody("demo", "demo") << ""
                         << "6"
                         << "The viewer answers POST requests only.";
}

void TestDevServer::malformedRequests() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(QString, action);
    QFETCH(QString, eid);
    QFETCH(QString, msg);

    ResponseDocument doc;
    // Even a refused request is answered with status 200 and a complete document; the error is
    // told only by the header fields. verifyViewerAnswer() therefore applies to these rows without
    // change.
    verifyViewerAnswer(HttpExchange::send(m_server->port(), method, "/desktop/viewerv0.php", body),
                       doc);
    if (QTest::currentTestFailed())
        return;
    verifyServiceError(doc, action, eid);
    QCOMPARE(doc.header.value(QStringLiteral("msg")), msg);
    // All rows use the same process, so a request that brought it down is noticed in its own row
    // and not in the next.
    QCOMPARE(m_server->process().state(), QProcess::Running);
}

void TestDevServer::largeReport() {
    // No accounts file is given, and the demo account can log in all the same.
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
    QCOMPARE(doc.sites.size(), 40);
    // Site numbers start at 1 and the list at 0, so index 5 is site0006 and index 39 is site0040.
    QCOMPARE(doc.sites[5].name, QStringLiteral("site0006.example.com"));
    QCOMPARE(doc.sites[39].name, QStringLiteral("site0040.example.com"));
    QStringList labels;
    for (const QStringList &row : doc.sites[39].rows)
        labels << row.value(0);
    // Nine rows are six single days, from today back to five days ago, and the three sums. The
    // sums stay at the end, and the extra rows are all days.
    QCOMPARE(labels, QStringList({"Today", "Yesterday", "2 days ago", "3 days ago", "4 days ago",
                                  "5 days ago", "This Week", "This Month", "Total"}));
    for (const ResponseDocument::Site &site : doc.sites)
        QCOMPARE(site.rows.size(), 9);
}

void TestDevServer::updateFolder_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file"); // under the update folder; empty: not served

    QTest::newRow("update information")
        << QByteArray("/desktop/updater.info") << 200 << "updater.info";
    QTest::newRow("listed file, binary")
        << QByteArray("/desktop/vantiroda.exe") << 200 << "vantiroda.exe";
    QTest::newRow("signature") << QByteArray("/desktop/vantiroda.exe.minisig") << 200
                               << "vantiroda.exe.minisig";
    QTest::newRow("missing file") << QByteArray("/desktop/nothing.exe") << 404 << "";
    // HttpExchange writes the target as it stands. A client that tidies paths first would resolve
    // the dots itself, and the server would not get to see them.
    QTest::newRow("dot-dot segment") << QByteArray("/desktop/../secret.txt") << 404 << "";
    // Here the slash appears only after decoding, so a check of the raw path would find no second
    // segment.
    QTest::newRow("encoded slash") << QByteArray("/desktop/..%2Fsecret.txt") << 404 << "";
    QTest::newRow("encoded dots") << QByteArray("/desktop/%2E%2E") << 404 << "";
    QTest::newRow("sub-folder") << QByteArray("/desktop/sub") << 404 << "";
    // The file exists inside the update folder and is still not served, as only files directly in
    // it are.
    QTest::newRow("file in a sub-folder") << QByteArray("/desktop/sub/inner.txt") << 404 << "";
    QTest::newRow("symbolic link out of the folder")
        << QByteArray("/desktop/link.info") << 404 << "";
    QTest::newRow("outside /desktop/") << QByteArray("/updater.info") << 404 << "";
}

void TestDevServer::updateFolder() {
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QString, file);

    const HttpReply reply = HttpExchange::send(m_updateServer->port(), "GET", target);
    QCOMPARE(reply.status, status);
    QVERIFY(reply.header("Content-Encoding").isNull());
    // Checked before the early return, so it covers the refused targets as well: a 404 must not
    // carry the outside file's text.
    QVERIFY(!reply.body.contains("outside the update folder"));
    if (file.isEmpty())
        return;
    QFile expected(QDir(m_updateDir).filePath(file));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(reply.body, expected.readAll());
    QCOMPARE(reply.header("Content-Length"), QByteArray::number(reply.body.size()));
}

void TestDevServer::statusSwitch_data() {
    // The status is set by a switch, so these rows check that it replaces the normal one without
    // changing what is sent.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hasBody");

    QTest::newRow("404") << 404 << true;
    QTest::newRow("500") << 500 << true;
    QTest::newRow("206") << 206 << true;
    // HTTP allows no body in a 204 answer, so here alone the document and the file content must be
    // missing.
    QTest::newRow("204") << 204 << false;
}

void TestDevServer::statusSwitch() {
    QFETCH(int, status);
    QFETCH(bool, hasBody);

    DevServerProcess server({"--status", QString::number(status), "--update-dir", m_updateDir});
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const HttpReply login = HttpExchange::post(server.port(), loginBody("demo", "demo"));
    QCOMPARE(login.status, status);
    // startsWith() is false for an empty body, so one comparison covers both kinds of row. The
    // same is done for the update file below.
    QCOMPARE(login.body.startsWith(xmlDeclaration), hasBody);
    const HttpReply info = HttpExchange::send(server.port(), "GET", "/desktop/updater.info");
    QCOMPARE(info.status, status);
    QCOMPARE(info.body.startsWith("#version="), hasBody);
}

void TestDevServer::cutBodies() {
    DevServerProcess server({"--cut-bodies", "--update-dir", m_updateDir});
    QVERIFY2(server.start(), qPrintable(server.errorText()));

    // A refused login is used because its answer holds no session identifier. An accepted one
    // would carry a random identifier, and the answers of the two servers could not be compared
    // byte for byte.
    const HttpReply full = HttpExchange::post(m_server->port(), loginBody("demo", "nope"));
    const HttpReply cut = HttpExchange::post(server.port(), loginBody("demo", "nope"));
    QCOMPARE(cut.status, 200);
    // The header still declares the full length although half of the body follows; this is what a
    // client sees when a transfer breaks off.
    QCOMPARE(cut.header("Content-Length"), QByteArray::number(full.body.size()));
    // Whole-number division, so an odd length is rounded down: 301 bytes would be cut to 150.
    QCOMPARE(cut.body.size(), full.body.size() / 2);
    QVERIFY(full.body.startsWith(cut.body));

    QFile exe(QDir(m_updateDir).filePath(QStringLiteral("vantiroda.exe")));
    QVERIFY(exe.open(QIODevice::ReadOnly));
    const QByteArray content = exe.readAll();
    const HttpReply file = HttpExchange::send(server.port(), "GET", "/desktop/vantiroda.exe");
    QCOMPARE(file.header("Content-Length"), QByteArray::number(content.size()));
    // The file has 2100 bytes, so 1050 must arrive, and they must be the first ones.
    QCOMPARE(file.body, content.left(content.size() / 2));
}

void TestDevServer::delaySwitch() {
    DevServerProcess server({"--delay-ms", "400"});
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    QElapsedTimer clock;
    // Started only after the server is up, so the time it takes to start cannot make up for a
    // missing delay.
    clock.start();
    const HttpReply reply = HttpExchange::post(server.port(), loginBody("demo", "demo"));
    // A lower bound only: the answer cannot come before the delay has passed.
    QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
    ResponseDocument doc;
    verifyViewerAnswer(reply, doc);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(doc.header.value(QStringLiteral("eid")), QStringLiteral("0"));
}

void TestDevServer::logHoldsNoSecrets() {
    // The password has a blank in the middle and travels with %20 in its place. Searching for each
    // half by itself, as done below, finds it in either spelling.
    const QString accounts = writeFile(QStringLiteral("log-accounts.txt"), "logcheck:Pa55 w0rd\n");
    const QString logFile = m_dir.filePath(QStringLiteral("requests.log"));
    DevServerProcess server({"--accounts", accounts, "--log-file", logFile});
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const quint16 port = server.port();

    const QByteArray session = loginSession(port, "logcheck", "Pa55%20w0rd");
    QVERIFY(!session.isEmpty());
    // Together with the login above these are four requests: login, summary, logout and a login
    // with a wrong password that begins with the right one. The wait below counts on exactly four
    // lines.
    QVERIFY(
        !HttpExchange::post(port, summaryBody(session, "logcheck", "Pa55%20w0rd")).body.isEmpty());
    QVERIFY(!HttpExchange::post(port, logoutBody(session)).body.isEmpty());
    QVERIFY(!HttpExchange::post(port, loginBody("logcheck", "Pa55%20w0rdX")).body.isEmpty());

    // Each line is written once its response has gone out; wait for all four.
    QByteArray log;
    // The macro evaluates the lambda again until it is true or ten seconds have passed. Each try
    // reads the whole file anew, and log keeps the last content for the checks that follow.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(logFile);
            log = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return log.count('\n') == 4;
        }(),
        10000);
    // The line end is part of the text looked for, so nothing may follow the status in that line.
    QVERIFY2(
        log.contains("POST /desktop/viewerv0.php action=login account=\"logcheck\" status=200\n"),
        log.constData());
    QVERIFY(log.contains(
        "POST /desktop/viewerv0.php action=summary account=\"logcheck\" status=200\n"));
    QVERIFY(log.contains("POST /desktop/viewerv0.php action=logout status=200\n"));
    // The same requests are reported on standard error, which arrives separately and needs a wait
    // of its own. At least four lines are asked for, as the server also writes other messages
    // there.
    QTRY_VERIFY(server.standardError().count('\n') >= 4);
    for (const QByteArray &text : {log, server.standardError()}) {
        QVERIFY(!text.contains("Pa55"));
        QVERIFY(!text.contains("w0rd"));
        // The session identifier is kept out of both outputs as well, since whoever holds it can
        // act in that session.
        QVERIFY(!text.contains(session));
    }
}

void TestDevServer::helpPrintsUsage() {
    QProcess process;
    process.start(DevServerProcess::binary(), {"--help"});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QByteArray usage = process.readAllStandardOutput();
    QVERIFY(usage.startsWith("Usage: vantiro-devserver"));
    // A sample of the switches, each of which must appear somewhere in the text; their order and
    // wording are left open.
    for (const char *option :
         {"--port", "--accounts", "--account", "--session-idle", "--update-dir", "--large-account",
          "--delay-ms", "--status", "--cut-bodies", "--log-file"})
        QVERIFY2(usage.contains(option), option);
}

void TestDevServer::badCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString badAccounts = writeFile(QStringLiteral("bad-accounts.txt"), "ok:ok\nbroken\n");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "unknown option";
    QTest::newRow("port out of range") << QStringList{"--port", "70000"} << "--port needs";
    QTest::newRow("status out of range") << QStringList{"--status", "99"} << "--status needs";
    QTest::newRow("option without value") << QStringList{"--accounts"} << "--accounts needs";
    // The message starts with the path as given on the command line, followed by the line number.
    QTest::newRow("bad accounts file")
        << QStringList{"--accounts", badAccounts} << badAccounts + ":2: expected";
    QTest::newRow("missing accounts file")
        << QStringList{"--accounts", m_dir.filePath(QStringLiteral("none.txt"))} << "cannot open";
    // The switch takes the name of an existing account, so it can be checked only against the
    // accounts that are loaded.
    QTest::newRow("large account unknown")
        << QStringList{"--large-account", "nobody"} << "--large-account: no account";
    QTest::newRow("update folder missing")
        << QStringList{"--update-dir", m_dir.filePath(QStringLiteral("none"))} << "--update-dir";
}

void TestDevServer::badCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QProcess process;
    process.start(DevServerProcess::binary(), arguments);
    // These command lines must make the program end by itself. If it began to serve instead, the
    // wait would run out and the row would fail.
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Status 2 is for a command line that cannot be used; the reason goes to standard error and
    // standard output stays empty.
    QCOMPARE(process.exitCode(), 2);
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

void TestDevServer::stopsCleanly_data() {
    QTest::addColumn<int>("signal");

    // The signal constants are converted to int so that the value has the type of the column.
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestDevServer::stopsCleanly() {
    QFETCH(int, signal);

    DevServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    // The server has answered a request and holds an open session when the signal comes, so
    // stopping is tested on a process that was in use.
    QVERIFY(!loginSession(server.port(), "demo", "demo").isEmpty());
    QVERIFY(::kill(pid_t(server.process().processId()), signal) == 0);
    QVERIFY(server.process().waitForFinished(10000));
    // A process ended by the signal's default action would be reported as CrashExit. A normal exit
    // with status 0 means the server caught the signal and finished on its own.
    QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process().exitCode(), 0);
    QVERIFY(server.standardError().contains("vantiro-devserver: stopped"));
}

int runTestDevServer(int argc, char **argv) {
    TestDevServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDevServer.moc"
