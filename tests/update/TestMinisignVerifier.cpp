/*
 * Checks which signature files, keys and trusted comments the minisign verifier accepts, using
 * signatures made by the real minisign tool. Two key pairs are made once before the first test,
 * and the data tables draw on them, so they have to exist before any table is filled. A refusal
 * arrives as a MinisignError, which the tests catch and compare with what the row expects. The two
 * field tests need no signature and call the static parsing functions directly.
 */
#include "TestClass.h"
#include "UpdateTests.h"

#include "MinisignKeys.h"
#include "update/MinisignVerifier.h"

#include <QTest>
#include <memory>

namespace {

// The signature file with one byte of one of its lines changed. line: 1 the signature line
// (a byte of the signature itself, after the algorithm and key id), 2 the trusted comment,
// 3 the global signature.
QByteArray flipped(const QByteArray &signatureFile, int line) {
    QList<QByteArray> lines = signatureFile.split('\n');
    QByteArray &text = lines[line];
    if (line == 2) {
        // DefaultVersion ends in 1, which becomes 2. The comment keeps its length and form and
        // just names another version.
        const qsizetype at = text.size() - 1; // the last digit of the version
        text[at] = text.at(at) == '1' ? '2' : '1';
    } else {
        // Changed in decoded form, so that the line stays valid base64 and only the cryptographic
        // check can fail. The signature line holds 2 + 8 + 64 = 74 bytes, so the fifth from the
        // end is byte 69, inside the signature; in the 64 bytes of the global signature it is byte
        // 59.
        QByteArray raw = QByteArray::fromBase64(text);
        raw[raw.size() - 5] = char(raw.at(raw.size() - 5) ^ 0x01);
        text = raw.toBase64();
    }
    return lines.join('\n');
}

} // namespace

class TestMinisignVerifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void verify_data();
    void verify();
    void unusableKey_data();
    void unusableKey();
    void fileField_data();
    void fileField();
    void versionField_data();
    void versionField();

private:
    // Pointers, because the keys are made in initTestCase() and not when the test object is built.
    // The second pair gives signatures that are valid but come from another key.
    std::unique_ptr<MinisignKeys> m_keys;
    std::unique_ptr<MinisignKeys> m_otherKeys;
};

// Qt Test runs this before the other slots, and a skip here skips all of them, so the tables can
// use the keys without checking them again.
void TestMinisignVerifier::initTestCase() {
    m_keys = std::make_unique<MinisignKeys>();
    m_otherKeys = std::make_unique<MinisignKeys>();
    if (!m_keys->isValid() || !m_otherKeys->isValid())
        QSKIP(qPrintable(m_keys->error() + m_otherKeys->error()));
}

// The error column holds a part of the expected message, so that a row passes only when the
// refusal has the intended reason.
void TestMinisignVerifier::verify_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("error"); // empty: accepted

    // The literal is split because the E after \x7f is a hex digit and would be read as part of
    // the escape.
    const QByteArray program = QByteArray("\x7f"
                                          "ELF new program ") +
                               QByteArray(5000, 'x');
    const QByteArray good = m_keys->sign(QStringLiteral("vantiro-viewer"), program);
    // sign() returns nothing when the tool fails, and most rows build on this signature.
    QVERIFY(!good.isEmpty());

    QTest::newRow("prehashed ED signature") << program << good << "vantiro-viewer"
                                            << "";
    // The replacement works on a copy, so the rows below still use the unchanged signature.
    QTest::newRow("CR LF line ends")
        << program << QByteArray(good).replace("\n", "\r\n") << "vantiro-viewer"
        << "";
    QTest::newRow("legacy Ed signature refused")
        << program << m_keys->sign(QStringLiteral("vantiro-viewer"), program, true)
        << "vantiro-viewer"
        << "only prehashed";
    QTest::newRow("signed with another key")
        << program << m_otherKeys->sign(QStringLiteral("vantiro-viewer"), program)
        << "vantiro-viewer"
        << "another key";
    QByteArray tampered = program;
    // The text in front is 17 bytes long, so byte 100 is one of the x's and really changes.
    tampered[100] = 'y';
    QTest::newRow("flipped byte in the file") << tampered << good << "vantiro-viewer"
                                              << "does not match its signature";
    QTest::newRow("file cut short") << program.left(program.size() - 1) << good << "vantiro-viewer"
                                    << "does not match its signature";
    QTest::newRow("flipped byte in the signature")
        << program << flipped(good, 1) << "vantiro-viewer"
        << "does not match its signature";
    // The signature of the content still matches here. The global signature covers the trusted
    // comment, so this row and the next fail at the same check.
    QTest::newRow("changed trusted comment") << program << flipped(good, 2) << "vantiro-viewer"
                                             << "trusted comment";
    QTest::newRow("flipped byte in the global signature")
        << program << flipped(good, 3) << "vantiro-viewer"
        << "trusted comment";
    // Both signatures are valid for these bytes; only the file name in the trusted comment tells
    // that they were made for something else.
    QTest::newRow("valid signature of another file with the same bytes")
        << program << m_keys->sign(QStringLiteral("vantiro.ini"), program) << "vantiro-viewer"
        << "another file";
    QTest::newRow("valid signature of another file")
        << QByteArray("other") << m_keys->sign(QStringLiteral("readme.txt"), "other")
        << "vantiro-viewer"
        << "another file";
    QTest::newRow("version in a tab-separated comment")
        << program
        << m_keys->signWithComment(QStringLiteral("vantiro-viewer"), program,
                                   "timestamp:1\tfile:vantiro-viewer\tversion:0.1.05020101.1")
        << "vantiro-viewer"
        << "";
    // An empty comment leaves the one minisign writes itself, which names the file but no version.
    QTest::newRow("minisign's own comment, without a version")
        << program << m_keys->signWithComment(QStringLiteral("vantiro-viewer"), program, {})
        << "vantiro-viewer"
        << "names no version";
    QTest::newRow("signed for an older version")
        << program
        << m_keys->signWithComment(QStringLiteral("vantiro-viewer"), program,
                                   "file:vantiro-viewer version:0.1.05020100")
        << "vantiro-viewer"
        << "another version";
    // "0.1.05020101.10" begins with the expected "0.1.05020101.1", so comparing only the beginning
    // would accept it.
    QTest::newRow("version only as a prefix")
        << program
        << m_keys->signWithComment(QStringLiteral("vantiro-viewer"), program,
                                   "file:vantiro-viewer version:0.1.05020101.10")
        << "vantiro-viewer"
        << "another version";
    QTest::newRow("empty signature file") << program << QByteArray() << "vantiro-viewer"
                                          << "not in the minisign format";
    QTest::newRow("an HTML page instead of a signature")
        << program << QByteArray("<html><body>not here</body></html>\n") << "vantiro-viewer"
        << "not in the minisign format";
    // Has the four lines of a signature file, so that the refusal comes from the content of the
    // second line and not from the format.
    QTest::newRow("signature line not base64")
        << program
        << QByteArray("untrusted comment: x\n!!!!\ntrusted comment: file:vantiro-viewer\nAAAA\n")
        << "vantiro-viewer"
        << "signature line is not valid";
}

void TestMinisignVerifier::verify() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, signature);
    QFETCH(QString, fileName);
    QFETCH(QString, error);

    const MinisignVerifier verifier(m_keys->publicKey());
    QVERIFY(verifier.hasKey());
    // Stays empty when verify() returns normally, which is how acceptance is told from refusal.
    QString thrown;
    try {
        verifier.verify(data, signature, fileName,
                        QString::fromLatin1(MinisignKeys::DefaultVersion));
    } catch (const MinisignError &e) {
        thrown = QString::fromUtf8(e.what());
    }
    // Acceptance needs an empty text. A refusal needs only the expected part, and the whole
    // message is printed when that is missing.
    if (error.isEmpty())
        QCOMPARE(thrown, QString());
    else
        QVERIFY2(thrown.contains(error), qPrintable(thrown));
}

// The first row is a usable key, which shows that the others are refused for their own defect and
// not for something they have in common.
void TestMinisignVerifier::unusableKey_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("hasKey");

    QTest::newRow("the test key") << m_keys->publicKey() << true;
    QTest::newRow("no key") << QByteArray() << false;
    QTest::newRow("not base64") << QByteArray("RW$$") << false;
    // 40 characters are still valid base64 but decode to 30 bytes instead of the 42 of a public
    // key, so the length has to be checked.
    QTest::newRow("cut short") << m_keys->publicKey().left(40) << false;
    QByteArray raw = QByteArray::fromBase64(m_keys->publicKey());
    // Turns the leading "Ed" into "ED", which marks prehashed signatures but is no algorithm of a
    // public key.
    raw[1] = 'D';
    QTest::newRow("other algorithm") << raw.toBase64() << false;
    // Base64 of "Ed" and 40 bytes 0xFF is "RWT////...", a key for libsodium.
    const QByteArray slashes = (QByteArray("Ed") + QByteArray(40, '\xff')).toBase64();
    // Puts bytes outside ASCII where base64 has slashes; they must not be decoded as if they were
    // slashes.
    QTest::newRow("bytes above 127 for slashes")
        << QByteArray(slashes).replace('/', '\x80') << false;
}

void TestMinisignVerifier::unusableKey() {
    QFETCH(QByteArray, key);
    QFETCH(bool, hasKey);

    const QByteArray data = "content";
    // Made with the good key in every row, so only the key given to the verifier decides the
    // result.
    const QByteArray signature = m_keys->sign(QStringLiteral("f"), data);
    const MinisignVerifier verifier(key);
    QCOMPARE(verifier.hasKey(), hasKey);
    bool accepted = true;
    try {
        verifier.verify(data, signature, QStringLiteral("f"),
                        QString::fromLatin1(MinisignKeys::DefaultVersion));
    } catch (const MinisignError &) {
        accepted = false;
    }
    // A verifier without a usable key has to refuse even a correct signature instead of letting it
    // through unchecked.
    QCOMPARE(accepted, hasKey);
}

// Fields end at a tab or a blank, and "file:" counts only at the start of a field.
void TestMinisignVerifier::fileField_data() {
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("minisign's own")
        << QByteArray("timestamp:1\tfile:vantiro-viewer\thashed") << QByteArray("vantiro-viewer");
    QTest::newRow("file field first") << QByteArray("file:a\tx") << QByteArray("a");
    // A blank ends the name, so "a b" gives just "a".
    QTest::newRow("blank-separated") << QByteArray("file:a b version:1") << QByteArray("a");
    QTest::newRow("no file field") << QByteArray("timestamp:1\thashed") << QByteArray();
    // The field here is "note:", so its text is not searched and the result is empty.
    QTest::newRow("file inside another field") << QByteArray("note:file:x") << QByteArray();
}

void TestMinisignVerifier::fileField() {
    QFETCH(QByteArray, comment);
    QFETCH(QByteArray, expected);
    QCOMPARE(MinisignVerifier::fileField(comment), expected);
}

// Follows the same rules as the file field, with "version:" as the name to look for.
void TestMinisignVerifier::versionField_data() {
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("after the file")
        << QByteArray("file:vantiro-viewer version:0.1.2.3") << QByteArray("0.1.2.3");
    QTest::newRow("tab-separated")
        << QByteArray("timestamp:1\tversion:2\tfile:x") << QByteArray("2");
    // A second version field further back cannot replace the first one.
    QTest::newRow("first one counts") << QByteArray("version:1 version:2") << QByteArray("1");
    QTest::newRow("none") << QByteArray("timestamp:1\tfile:x\thashed") << QByteArray();
    // This is a file field whose value happens to be "version:3", so no version is found.
    QTest::newRow("inside another field") << QByteArray("file:version:3") << QByteArray();
}

void TestMinisignVerifier::versionField() {
    QFETCH(QByteArray, comment);
    QFETCH(QByteArray, expected);
    QCOMPARE(MinisignVerifier::versionField(comment), expected);
}

VANTIRO_TEST_CLASS(TestMinisignVerifier)

#include "TestMinisignVerifier.moc"
