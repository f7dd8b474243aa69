/*
 * Tests the parts of the reference service directly, without a connection. The parsers are driven
 * by tables in which a row holds either the expected values or a piece of the expected error text.
 * The session table and the report generator get a clock that reads a local variable, so a test
 * moves time by changing that variable and never sleeps. Site names are encoded by the service's
 * code and decoded by a copy of the client's rules, so that both sides are held to the same bytes.
 */
#include "TestClass.h"
#include "ViewerRequests.h"

#include "Accounts.h"
#include "FormBody.h"
#include "PercentEncoding.h"
#include "ReportGenerator.h"
#include "SessionTable.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;

namespace {

// The client's decoding of a site name: "+" is a blank, then %XX gives a byte; an escape that
// is not hexadecimal, or gives 0, vanishes.
QByteArray clientUrlDecode(QByteArray text) {
    // Must come before the escapes are decoded: a real plus arrives as "%2B", and replacing
    // afterwards would turn it into a blank as well.
    text.replace('+', ' ');
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Takes fewer than two characters at the end of the text: "ab%4" gives "4" and so the byte
        // 4.
        const QByteArray taken = text.mid(i + 1, 2);
        // Together with the loop's own step this passes the percent sign and what was taken,
        // whether or not it was valid: "x%G1y" becomes "xy".
        i += taken.size();
        bool ok = false;
        const int value = taken.toInt(&ok, 16);
        if (ok && !taken.isEmpty() && value >= 1 && value <= 255)
            out += char(value);
    }
    return out;
}

// Copies by length, so a zero byte inside would not cut the text short.
QByteArray fromStd(const std::string &s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

// The reference service's protocol pieces on their own: form bodies, account entries, the
// session table, the encoding of site names.
class TestProtocolPieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
    void historyDemoFollowsTheClock();
};

// Rows with an error leave "fields" empty, and rows with fields leave "error" empty; the test
// tells the two kinds apart by that.
void TestProtocolPieces::formBody_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("fields"); // name=value, values as Latin-1 bytes
    QTest::addColumn<QString>("error");

    QTest::newRow("login body of the client")
        << QByteArray("&vda=1&ac=J%FCrgen&pw=a%2Bb%20c&view=xml&action=login&slp=1")
        << QStringList{"vda=1", "ac=J\u00FCrgen", "pw=a+b c", "view=xml", "action=login", "slp=1"}
        << QString();
    // Unlike in the client's decoding of site names, a plus in a form body is not a blank; a
    // password "a+b" sent raw must arrive unchanged.
    QTest::newRow("plus stays a plus")
        << QByteArray("&pw=a+b") << QStringList{"pw=a+b"} << QString();
    QTest::newRow("lower-case hex, empty value")
        << QByteArray("&ac=%e9&pw=") << QStringList{"ac=\u00E9", "pw="} << QString();
    // Only the first "=" separates name from value, so the value here is "a=b/c:d@e?f".
    QTest::newRow("reserved bytes sent raw")
        << QByteArray("&ac=a=b/c:d@e?f") << QStringList{"ac=a=b/c:d@e?f"} << QString();
    QTest::newRow("empty body") << QByteArray() << QStringList() << "no fields";
    QTest::newRow("piece without =")
        << QByteArray("&vda=1&ac") << QStringList() << "not a name=value pair";
    QTest::newRow("escape not hexadecimal")
        << QByteArray("&ac=%G1") << QStringList() << "bad percent-encoding in field \"ac\"";
    // The first field is valid; the message has to name the one that is broken.
    QTest::newRow("escape cut short")
        << QByteArray("&ac=x&pw=ab%4") << QStringList() << "bad percent-encoding in field \"pw\"";
    QTest::newRow("field twice") << QByteArray("&ac=1&ac=2") << QStringList()
                                 << "field \"ac\" is given twice";
}

void TestProtocolPieces::formBody() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, fields);
    QFETCH(QString, error);

    try {
        const FormBody form = FormBody::parse(body.toStdString());
        // Reached only when parse raised nothing, which is wrong for a row that expects an error.
        QVERIFY2(error.isEmpty(), "no error was raised");
        for (const QString &field : fields) {
            const QString name = field.section('=', 0, 0);
            // The optional tells a missing field from an empty one: "pw=" has to be present with
            // an empty value.
            const std::optional<std::string> value = form.value(name.toStdString());
            QVERIFY2(value, qPrintable(name));
            // Latin-1 maps each byte to the character of the same number, so FC compares equal to
            // U+00FC. section('=', 1) returns everything after the first "=", later ones included.
            QCOMPARE(QString::fromLatin1(fromStd(*value)), field.section('=', 1));
        }
    } catch (const FormBodyError &e) {
        // Any text contains the empty string, so without the first condition an unexpected error
        // would pass in the rows that expect success.
        QVERIFY2(!error.isEmpty() && QString::fromUtf8(e.what()).contains(error), e.what());
    }
}

// Entries are read as UTF-8, while names and passwords are kept as windows-1252 bytes, the form in
// which they are compared with the expected columns.
void TestProtocolPieces::accountEntry_data() {
    QTest::addColumn<QByteArray>("entry"); // UTF-8
    QTest::addColumn<QByteArray>("name");  // windows-1252
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("sites"); // -1: the standard report
    QTest::addColumn<QString>("error");

    QTest::newRow("name and password")
        << QByteArray("demo:demo") << QByteArray("demo") << QByteArray("demo") << -1 << QString();
    QTest::newRow("number of sites")
        << QByteArray("solo:pw:1") << QByteArray("solo") << QByteArray("pw") << 1 << QString();
    QTest::newRow("no sites") << QByteArray("none:pw:0") << QByteArray("none") << QByteArray("pw")
                              << 0 << QString();
    // C3 BC becomes the single byte FC, and the euro sign, E2 82 AC, becomes 80, a position that
    // Latin-1 does not use for it.
    QTest::newRow("windows-1252 bytes")
        << QByteArray("J\xC3\xBCrgen:Kennwort\xE2\x82\xAC") << QByteArray("J\xFCrgen")
        << QByteArray("Kennwort\x80") << -1 << QString();
    // After C++ unescaping the entry reads a\:b:c\\d, so only the second colon separates the
    // fields.
    QTest::newRow("escaped colon and backslash")
        << QByteArray("a\\:b:c\\\\d") << QByteArray("a:b") << QByteArray("c\\d") << -1 << QString();
    QTest::newRow("blanks kept") << QByteArray(" x : y ") << QByteArray(" x ") << QByteArray(" y ")
                                 << -1 << QString();
    // A password may be empty, but a name may not, as a later row shows.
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
    // Valid UTF-8 for a character that windows-1252 does not have. The next row is not valid UTF-8
    // at all; both are reported with the same word.
    QTest::newRow("not in windows-1252")
        << QByteArray("\xE4\xB8\xAD:pw") << QByteArray() << QByteArray() << -1 << "windows-1252";
    QTest::newRow("not UTF-8") << QByteArray("a:\xFF") << QByteArray() << QByteArray() << -1
                               << "windows-1252";
    QTest::newRow("backslash at the end")
        << QByteArray("a:b\\") << QByteArray() << QByteArray() << -1 << "backslash";
}

void TestProtocolPieces::accountEntry() {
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
        // Keeps "not given" (-1, the standard report) apart from an explicit 0, which means a
        // report without sites.
        QCOMPARE(account.sites.value_or(-1), sites);
    } catch (const AccountsError &e) {
        QVERIFY2(!error.isEmpty() && QString::fromUtf8(e.what()).contains(error), e.what());
    }
}

void TestProtocolPieces::accountsFileNamesTheLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("bad line after comments and blanks")
        << QByteArray("# accounts\n\ndemo:demo\r\nbroken\n") << "accounts.txt:4: expected";
    // The error names the line of the repetition, not that of the first entry.
    QTest::newRow("account twice")
        << QByteArray("a:1\na:2\n") << "accounts.txt:2: the account \"a\" is given twice";
}

void TestProtocolPieces::accountsFileNamesTheLine() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);

    try {
        Accounts::parseText(text.toStdString(), "accounts.txt");
        QFAIL("no error was raised");
    } catch (const AccountsError &e) {
        // Compares the start, so that file name and line number have to lead the message.
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(error), e.what());
    }
}

void TestProtocolPieces::sessionExpiresAfterIdleTime() {
    std::chrono::steady_clock::time_point now{};
    // The lambda holds a reference to now, so now has to outlive the table, and each change below
    // is seen at the next call.
    SessionTable table(10s, [&now] { return now; });
    const std::string id = table.open("demo");

    now += 9s;
    SessionTable::Use use = table.useForReport(id);
    QVERIFY(use.status == SessionTable::Status::Valid);
    QCOMPARE(use.account, std::string("demo"));
    // Counts the reports before this one, so the first use gives 0 and the next 1.
    QCOMPARE(use.earlierReports, 0);

    now += 9s; // 18 s after the login, but only 9 s after the last report
    use = table.useForReport(id);
    QVERIFY(use.status == SessionTable::Status::Valid);
    QCOMPARE(use.earlierReports, 1);

    // Exactly the limit: the last report was at 18 s and it is now 28 s, and 10 s of idling
    // already counts as expired.
    now += 10s;
    QVERIFY(table.useForReport(id).status == SessionTable::Status::Expired);
    // Expired is reported once. That answer also removes the session, so the same identifier is
    // unknown from then on.
    QVERIFY(table.useForReport(id).status == SessionTable::Status::Unknown);

    const std::string idle = table.open("demo");
    now += 10s;
    // close applies the idle limit too, and does not report a session that has run out as a valid
    // one.
    QVERIFY(table.close(idle) == SessionTable::Status::Expired);
}

// Closing works once: afterwards the identifier is unknown to reports and to a second close alike,
// although no time has passed.
void TestProtocolPieces::sessionEndsAtClose() {
    std::chrono::steady_clock::time_point now{};
    SessionTable table(10s, [&now] { return now; });
    const std::string id = table.open("demo");
    QVERIFY(table.close(id) == SessionTable::Status::Valid);
    QVERIFY(table.useForReport(id).status == SessionTable::Status::Unknown);
    QVERIFY(table.close(id) == SessionTable::Status::Unknown);
}

// Opens 500 sessions for the same account, so the identifiers cannot be derived from the account
// name alone. The form of each is checked as well.
void TestProtocolPieces::sessionIdentifiersAreRandom() {
    SessionTable table(10s);
    QSet<QByteArray> seen;
    for (int i = 0; i < 500; ++i) {
        const QByteArray id = fromStd(table.open("demo"));
        QVERIFY2(sessionPattern.match(QString::fromLatin1(id)).hasMatch(), id.constData());
        seen.insert(id);
    }
    // A set keeps equal values once, so a single repeated identifier would make it smaller than
    // 500.
    QCOMPARE(seen.size(), 500);
}

void TestProtocolPieces::siteNamesSurviveTheClientsDecoding() {
    // "%41" has to come back as these three characters and not as "A", which requires the percent
    // sign itself to be encoded. The last name is written as two literals because a hexadecimal
    // escape would otherwise take the "c" of "code" as another digit.
    QList<QByteArray> names = {"My Site!",
                               "C++ & Friends",
                               "100%",
                               "a+b",
                               "%41",
                               "<x>\"'&",
                               "Caf\xE9 \xDCn\xEF"
                               "code"};
    // Starts at 1 because the client's decoding drops a zero byte, so a name containing one could
    // not survive.
    for (int b = 1; b < 256; ++b)
        names << QByteArray(1, char(b));
    // The characters allowed on the wire. None of them has a meaning in XML, so the encoded name
    // needs no further escaping there.
    static const QRegularExpression wireSafe(QStringLiteral("^[A-Za-z0-9%+._~-]*$"));
    for (const QByteArray &name : names) {
        const QByteArray encoded = fromStd(PercentEncoding::encodeSiteName(name.toStdString()));
        QVERIFY2(wireSafe.match(QString::fromLatin1(encoded)).hasMatch(), encoded.constData());
        QCOMPARE(clientUrlDecode(encoded), name);
    }
}

// The history demo's "Today" rises through the day (most in the afternoon) and starts again at
// midnight, when the day before becomes "Yesterday". Times in UTC, the tests' time zone.
void TestProtocolPieces::historyDemoFollowsTheClock() {
    // 1800000000 leaves 28800 s, that is 8 hours, when divided by a day of 86400 s, so taking off
    // 8 hours gives midnight UTC.
    constexpr long long Midnight = 1800000000LL - 8 * 3600; // a Friday, 00:00
    long long now = Midnight + 2 * 3600;
    ReportGenerator reports;
    reports.setHistoryDemo([&now] { return now; });
    const Account demo{"demo", "demo", std::nullopt};
    // Makes a new report at each call, with the clock as it stands then. Row 0 of a site is
    // "Today" and row 1 "Yesterday"; front() is the first site, the one that falls silent further
    // down.
    auto today = [&] { return reports.report(demo, 0).front().rows.at(0).uniqueVisitors; };
    auto yesterday = [&] { return reports.report(demo, 0).front().rows.at(1).uniqueVisitors; };

    const long long night = today();
    now = Midnight + 8 * 3600;
    const long long morning = today();
    now = Midnight + 16 * 3600;
    const long long afternoon = today();
    QVERIFY2(night > 0 && night < morning, qPrintable(QString::number(night)));
    // The first span is 6 hours and the second 8, so a steady rise would give a ratio of only
    // 1.33. Asking for more than 2 proves that the afternoon carries more.
    QVERIFY2(afternoon - morning > 2 * (morning - night), qPrintable(QString::number(afternoon)));
    // The same time gives the same counters.
    QCOMPARE(today(), afternoon);

    // The last second of the day, when "Today" has reached its full count; five seconds after
    // midnight that same number has to appear as "Yesterday".
    now = Midnight + 24 * 3600 - 1;
    const long long wholeDay = today();
    now = Midnight + 24 * 3600 + 5;
    QCOMPARE(today(), 0);
    QCOMPARE(yesterday(), wholeDay);

    // A site whose tracking broke at 10:00 stays where it was then, and counts nothing the next
    // day; the other sites go on.
    reports.setFirstSiteSilentFrom(Midnight + 10 * 3600);
    // The second site serves as the control: its counter must keep rising, or a clock that stood
    // still would pass as a silent site.
    auto second = [&] { return reports.report(demo, 0).at(1).rows.at(0).uniqueVisitors; };
    now = Midnight + 10 * 3600;
    const long long atTen = today();
    const long long secondAtTen = second();
    now = Midnight + 16 * 3600;
    QCOMPARE(today(), atTen);
    QVERIFY(second() > secondAtTen);
    // 05:00 on the next day: late enough for the second site to have counted visitors again, while
    // the first has to stay at 0.
    now = Midnight + 24 * 3600 + 5 * 3600;
    QCOMPARE(today(), 0);
    QVERIFY(second() > 0);
}

VANTIRO_TEST_CLASS(TestProtocolPieces)

#include "TestProtocolPieces.moc"
