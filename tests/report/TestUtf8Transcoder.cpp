/*
 * Compares Utf8Transcoder with Qt's own decoder: both turn the same bytes into UTF-8, and the
 * results must be equal. The rows cover several 8-bit code pages with all 256 byte values, and two
 * multi-byte encodings that isSingleByte must tell apart. The expected text is computed, not
 * written out, so a row needs just an encoding, a text and the flag.
 */
#include "ReportTests.h"

#include "report/Utf8Transcoder.h"

#include <QStringDecoder>
#include <QTest>

namespace {

// Gives 512 bytes, the values 0 to 255 twice over. The second round puts ASCII right after high
// bytes: 0x00 follows 0xFF.
QByteArray everyByte() {
    QByteArray bytes;
    for (int repeat = 0; repeat < 2; ++repeat) {
        for (int byte = 0; byte < 256; ++byte)
            bytes.append(char(byte));
    }
    return bytes;
}

// The reference result: bytes to UTF-16 by QStringDecoder, then to UTF-8. The encoding must be
// known to Qt, which the test checks first.
QByteArray throughUtf16(const QByteArray &encoding, const QByteArray &text) {
    QStringDecoder decoder(encoding.constData());
    const QString decoded = decoder.decode(text);
    return decoded.toUtf8();
}

} // namespace

// A body in an 8-bit code page becomes the UTF-8 text that decoding it to UTF-16 would give.
class TestUtf8Transcoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameTextAsDecoding_data();
    void sameTextAsDecoding();
};

void TestUtf8Transcoder::sameTextAsDecoding_data() {
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("singleByte");

    // Byte 0x80 is the euro sign; the last five, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, have no
    // character in windows-1252. For them the transcoder has to give whatever Qt's decoder gives.
    const QByteArray cafe = "<name>Caf\xE9 \x80 5 \x81\x8D\x8F\x90\x9D</name>";
    QTest::newRow("windows-1252, every byte") << QByteArray("windows-1252") << everyByte() << true;
    QTest::newRow("windows-1252, report text") << QByteArray("windows-1252") << cafe << true;
    QTest::newRow("Windows-1252 in capitals") << QByteArray("Windows-1252") << cafe << true;
    QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1") << everyByte() << true;
    QTest::newRow("ISO-8859-15") << QByteArray("iso-8859-15") << everyByte() << true;
    QTest::newRow("windows-1251") << QByteArray("windows-1251") << everyByte() << true;
    QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << everyByte() << true;
    QTest::newRow("ASCII only") << QByteArray("windows-1252") << QByteArray("<a>plain</a>") << true;
    QTest::newRow("empty") << QByteArray("windows-1252") << QByteArray() << true;
    // Several bytes make one character: not a single-byte code page.
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS")
                               << QByteArray("<a>\x93\xfa\x96\x7b \x81\x40</a>") << false;
    QTest::newRow("GB18030") << QByteArray("GB18030") << QByteArray("<a>\xc4\xe3\xba\xc3</a>")
                             << false;
}

void TestUtf8Transcoder::sameTextAsDecoding() {
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, text);
    QFETCH(bool, singleByte);
    // Which encodings beyond the built-in ones Qt knows depends on how it was built, so an unknown
    // one skips its row instead of failing it.
    if (!QStringDecoder(encoding.constData()).isValid())
        QSKIP("this Qt does not know the encoding");

    const Utf8Transcoder transcoder(encoding);

    QCOMPARE(transcoder.isSingleByte(), singleByte);
    // This holds for the multi-byte rows too: toUtf8 must give the right text even where
    // isSingleByte is false.
    QCOMPARE(transcoder.toUtf8(text), throughUtf16(encoding, text));
}

int runTestUtf8Transcoder(int argc, char **argv) {
    TestUtf8Transcoder test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestUtf8Transcoder.moc"
