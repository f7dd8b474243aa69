/*
 * Pins down how UpdateInfoFile reads the update information text: each test hands a byte body to
 * parse() and compares what the getters return. Every test slot is paired with a _data slot, which
 * Qt Test runs first to fill a table; the test slot then runs once for each row and takes the
 * cells by column name. Rows share no state, so their order is free. The tables also fix the odd
 * corners of the format, above all the two characters cut from a body's end and the rule for
 * numbered addresses.
 */
#include "TestClass.h"
#include "UpdateTests.h"

#include "update/UpdateInfoFile.h"

#include <QTest>

class TestUpdateInfoFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void values_data();
    void values();
    void addresses_data();
    void addresses();
    void method_data();
    void method();
};

void TestUpdateInfoFile::values_data() {
    // Bodies are wrapped in QByteArray because Qt Test stores a bare string literal as QString,
    // which does not fit this column; the QString columns take literals as they are.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("message");

    QTest::newRow("plain value up to CR LF") << QByteArray("#version=0.1.2\r\n") << "0.1.2"
                                             << "";
    QTest::newRow("key anywhere in a line")
        << QByteArray("[update] notes #version=2.0 here\r\n") << "2.0 here"
        << "";
    QTest::newRow("key in any letter case") << QByteArray("#VerSion=3\r\n") << "3"
                                            << "";
    QTest::newRow("first occurrence counts") << QByteArray("#version=1\r\n#version=2\r\n") << "1"
                                             << "";
    QTest::newRow("value ends at any control character")
        << QByteArray("#version=1.2\tbeta\r\n") << "1.2"
        << "";
    QTest::newRow("value ends at a lone LF") << QByteArray("#version=4\nrest\r\n") << "4"
                                             << "";
    QTest::newRow("values are not trimmed") << QByteArray("#version= 1.2 \r\n") << " 1.2 "
                                            << "";
    // QString's == holds a null and an empty string equal, so the rows with empty values do not
    // tell which of the two the getters return.
    QTest::newRow("missing key gives empty values") << QByteArray("#url=x\r\n") << ""
                                                    << "";
    QTest::newRow("key without = is missing") << QByteArray("#version 5\r\n") << ""
                                              << "";
    // A value can reach no further than two characters before the end of the body, where the
    // closing CR LF is expected: 0.1.23 loses its 23.
    QTest::newRow("last line without CR LF loses two characters")
        << QByteArray("#version=0.1.23") << "0.1."
        << "";
    // With a single character, the end minus two falls below zero; the result must still be empty
    // values.
    QTest::newRow("a body of one character") << QByteArray("#") << ""
                                             << "";
    // Only the braces delimit a message, so the CR LF inside it, which would end a plain value, is
    // kept.
    QTest::newRow("braced message spans lines")
        << QByteArray("#version=9\r\n#message={[B]New:[DEF]\r\nfaster}\r\n") << "9"
        << "[B]New:[DEF]\r\nfaster";
    QTest::newRow("braced message in any letter case") << QByteArray("#MESSAGE={notes}\r\n") << ""
                                                       << "notes";
    QTest::newRow("braced message up to the first closing brace")
        << QByteArray("#message={a}b}\r\n") << ""
        << "a";
    QTest::newRow("message without braces is missing") << QByteArray("#message=notes\r\n") << ""
                                                       << "";
    QTest::newRow("unclosed message runs to two characters before the end")
        << QByteArray("#message={open\r\n") << ""
        << "open";
    // 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so decoding as
    // Latin-1 fails this row.
    QTest::newRow("bytes above 127 read in the service's code page")
        << QByteArray("#message={caf\xe9 \x80}\r\n") << "" << QStringLiteral("café €");
}

void TestUpdateInfoFile::values() {
    QFETCH(QByteArray, body);
    QFETCH(QString, version);
    QFETCH(QString, message);
    const UpdateInfoFile file = UpdateInfoFile::parse(body);
    QCOMPARE(file.version(), version);
    QCOMPARE(file.message(), message);
}

void TestUpdateInfoFile::addresses_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("#url alone") << QByteArray("#url=http://h/a\r\n") << QStringList{"http://h/a"};
    // #url0 stands first in the body yet second in the result: the order follows the keys, not the
    // lines.
    QTest::newRow("#url then #url0") << QByteArray("#url0=http://h/b\r\n#url=http://h/a\r\n")
                                     << QStringList{"http://h/a", "http://h/b"};
    // The numbered keys start at the count of addresses already found plus one. #url gives one, so
    // the search begins at #url2, finds nothing and stops without using #url1.
    QTest::newRow("#url and #url1 without #url0: numbered keys start at 2")
        << QByteArray("#url=http://h/a\r\n#url1=http://h/b\r\n") << QStringList{"http://h/a"};
    QTest::newRow("#url then #url2")
        << QByteArray("#url=a\r\n#url2=c\r\n") << QStringList{"a", "c"};
    // Two addresses are already found, so the start is 3: #url1 and #url2 are passed over, #url3
    // and #url4 are taken, and the missing #url5 ends the list.
    QTest::newRow("#url and #url0: numbered keys start at 3")
        << QByteArray("#url=a\r\n#url0=b\r\n#url1=x\r\n#url2=y\r\n#url3=c\r\n#url4=d\r\n")
        << QStringList{"a", "b", "c", "d"};
    QTest::newRow("numbered keys alone start at 1, up to the first missing")
        << QByteArray("#url1=a\r\n#url2=b\r\n#url4=d\r\n") << QStringList{"a", "b"};
    QTest::newRow("keys in any letter case")
        << QByteArray("#URL=a\r\n#Url0=b\r\n") << QStringList{"a", "b"};
    // The empty #url adds nothing to the count, so the numbered keys start at 1.
    QTest::newRow("empty value counts as missing")
        << QByteArray("#url=\r\n#url1=a\r\n") << QStringList{"a"};
    // The cut leaves #url2 empty, which ends the list just as a missing key does.
    QTest::newRow("last numbered key without CR LF loses two characters")
        << QByteArray("#url1=abc\r\n#url2=xy") << QStringList{"abc"};
    QTest::newRow("no address") << QByteArray("#version=1\r\n") << QStringList{};
}

void TestUpdateInfoFile::addresses() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    QCOMPARE(UpdateInfoFile::parse(body).addresses(), expected);
}

void TestUpdateInfoFile::method_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QChar>("expected");

    QTest::newRow("browser") << QByteArray("#method=2\r\n") << QChar(u'2');
    QTest::newRow("external setup") << QByteArray("#METHOD=1\r\n") << QChar(u'1');
    QTest::newRow("first character only") << QByteArray("#method=21\r\n") << QChar(u'2');
    QTest::newRow("no key") << QByteArray("#version=1\r\n") << QChar();
    // The cut-off lies before the value even starts: the body has 9 characters, the limit is at 7
    // and the value begins at 8. The answer must be the null QChar, as for a missing key.
    QTest::newRow("last line without CR LF") << QByteArray("#method=2") << QChar();
}

void TestUpdateInfoFile::method() {
    QFETCH(QByteArray, body);
    QFETCH(QChar, expected);
    QCOMPARE(UpdateInfoFile::parse(body).method(), expected);
}

VANTIRO_TEST_CLASS(TestUpdateInfoFile)

#include "TestUpdateInfoFile.moc"
