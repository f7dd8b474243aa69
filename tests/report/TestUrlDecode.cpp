/*
 * Pins down how escaped text is decoded, first byte by byte through UrlDecode, then for whole
 * strings through UrlTextDecoder with a code page. The byte table fixes what happens to incomplete
 * and invalid escapes, and the string table what happens to characters inside and outside
 * windows-1252.
 */
#include "ReportTests.h"
#include "TestClass.h"

#include "report/UrlDecode.h"

#include <QTest>

class TestUrlDecode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesBytes_data();
    void decodesBytes();
    void decodesThroughCodePage_data();
    void decodesThroughCodePage();
};

void TestUrlDecode::decodesBytes_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plus and escape") << QByteArray("My+Site%21") << QByteArray("My Site!");
    QTest::newRow("comma") << QByteArray("A+B%2C+C") << QByteArray("A B, C");
    // A percent sign with nothing after it disappears.
    QTest::newRow("percent at the end") << QByteArray("100%") << QByteArray("100");
    // An escape that yields a zero byte adds nothing to the result.
    QTest::newRow("two zeros") << QByteArray("%00x") << QByteArray("x");
    // An invalid escape still uses up both characters after the percent sign: "G1" is gone and
    // only "x" is left.
    QTest::newRow("not a hex digit") << QByteArray("%G1x") << QByteArray("x");
    QTest::newRow("second not hex") << QByteArray("a%1Gb") << QByteArray("ab");
    // A lone digit at the end counts as the low half of the byte, so "4" gives 0x04, not 0x40.
    QTest::newRow("one digit at the end") << QByteArray("name%4") << QByteArray("name\x04");
    // Only a plus sign in the input becomes a blank, so a decoded one must not be looked at again.
    QTest::newRow("encoded plus stays plus") << QByteArray("1%2B1") << QByteArray("1+1");
    QTest::newRow("lower case hex") << QByteArray("%e9") << QByteArray("\xE9");
    // The first percent sign takes "%4" as its two digits, which is invalid and gives nothing, so
    // "1" remains.
    QTest::newRow("percent takes percent") << QByteArray("%%41") << QByteArray("1");
    QTest::newRow("byte 255") << QByteArray("%FF") << QByteArray("\xFF");
    QTest::newRow("plain") << QByteArray("shop.example.com") << QByteArray("shop.example.com");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestUrlDecode::decodesBytes() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(UrlDecode(input), expected);
}

void TestUrlDecode::decodesThroughCodePage_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("site name") << QStringLiteral("My+Site%21") << QStringLiteral("My Site!");
    QTest::newRow("non-ASCII byte") << QStringLiteral("Caf%E9") << QStringLiteral("Caf\u00E9");
    // The byte 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so
    // this row tells the two apart.
    QTest::newRow("euro sign byte") << QStringLiteral("%80+5") << QStringLiteral("\u20AC 5");
    QTest::newRow("non-ASCII character kept")
        << QStringLiteral("Caf\u00E9+Bar") << QStringLiteral("Caf\u00E9 Bar");
    // Characters the code page lacks come out as "?", one each, never as control bytes.
    QTest::newRow("characters outside the code page")
        << QString::fromUtf8("日本+Shop") << QStringLiteral("?? Shop");
    // The emoji is two UTF-16 units but one character, so it gives one "?".
    QTest::newRow("outside the basic plane") << QString::fromUtf8("a😀b") << QStringLiteral("a?b");
    // The full-width letter resembles "A" but must not be replaced by it. The escape after it is
    // decoded as usual.
    QTest::newRow("no look-alike") << QString::fromUtf8("Ａ%21") << QStringLiteral("?!");
}

void TestUrlDecode::decodesThroughCodePage() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(UrlTextDecoder("windows-1252").decode(input), expected);
}

VANTIRO_TEST_CLASS(TestUrlDecode)

#include "TestUrlDecode.moc"
