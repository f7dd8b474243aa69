#include "SettingsTests.h"
#include "TestClass.h"

#include "settings/IniFile.h"
#include "settings/IniSettings.h"
#include "settings/StringCipher.h"

#include "BuildConfig.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Bytes 0..255 repeated, so every byte value passes the cipher.
QByteArray allBytes(int length) {
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes;
}

} // namespace

// How strings are stored in the settings file: the cipher's stored form, worked examples,
// damaged texts, and how reads of damaged values go on.
class TestStringCipher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void storedText_data();
    void storedText();
    void knownVectors_data();
    void knownVectors();
    void damagedText_data();
    void damagedText();
    void lengthPartDecidesTheBytesKept_data();
    void lengthPartDecidesTheBytesKept();
    void damagedAccountDoesNotStopStartUp();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("vantiro.ini")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    StringCipher m_cipher = StringCipher::fromBuildSettings();
    // The build's default settings, spelled out so that worked examples stay valid.
    const StringCipher m_worked{15450, 40503, 11887, 63};
};

void TestStringCipher::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestStringCipher::storedText_data() {
    QTest::addColumn<QByteArray>("value");
    for (int n = 0; n <= 7; ++n)
        QTest::addRow("%d bytes", n) << allBytes(n);
    QTest::addRow("1530 bytes") << allBytes(1530);
    QTest::addRow("utf-8 text") << QStringLiteral("Grüße, 日本").toUtf8();
}

void TestStringCipher::storedText() {
    QFETCH(QByteArray, value);
    const QByteArray stored = m_cipher.EncodeString(value);

    const qsizetype n = value.size();
    const qsizetype groups = std::max<qsizetype>(1, (n + 2) / 3);
    QCOMPARE(stored.size(), QByteArray::number(n).size() + 1 + 4 * groups);
    QVERIFY(stored.startsWith(QByteArray::number(n) + ':'));
    for (char ch : stored.mid(stored.indexOf(':') + 1))
        QVERIFY2(ch >= char(BuildConfig::EncBase) && ch < char(BuildConfig::EncBase + 64),
                 stored.constData());
    QVERIFY(stored.size() <= IniFile::MaxValueLength);
    QCOMPARE(m_cipher.DecodeString(stored), value);
}

void TestStringCipher::knownVectors_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("stored");
    // Key 15450 = 0x3C5A, multiplier 40503, addend 11887, alphabet from "?" (63).
    // Empty: no cipher bytes; the group is 0x20 0x20 0x00 = 0x202000, six-bit parts 8, 2, 0, 0.
    QTest::newRow("empty") << QByteArray() << QByteArray("0:GA??");
    // "a" = 0x61 XOR 0x3C = 0x5D; padded 0x5D 0x20 0x20 = 0x5D2020, parts 23, 18, 0, 32.
    QTest::newRow("a") << QByteArray("a") << QByteArray("1:VQ?_");
    // The state moves on with the enciphered 0x5D: (15450 + 0x5D) * 40503 + 11887 mod 65536
    // = 11200 = 0x2BC0, so "b" = 0x62 XOR 0x2B = 0x49; 0x5D4920 gives parts 23, 20, 36, 32.
    QTest::newRow("ab") << QByteArray("ab") << QByteArray("2:VSc_");
    QTest::newRow("demo") << QByteArray("demo") << QByteArray("4:UFDU^q?_");
}

void TestStringCipher::knownVectors() {
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, stored);
    QCOMPARE(m_worked.EncodeString(value), stored);
    QCOMPARE(m_worked.DecodeString(stored), value);

    IniSettings settings(m_worked);
    settings.setIniFile(path());
    settings.WriteString("Account", "Username", QString::fromUtf8(value));
    QCOMPARE(readAll(path()), "[Account]\nUsername=" + stored + "\n");
}

void TestStringCipher::damagedText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray group("  \0", 3); // what "GA??" stands for
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no colon") << QByteArray("GA??") << group;
    QTest::newRow("only colon") << QByteArray(":") << QByteArray();
    QTest::newRow("empty length") << QByteArray(":GA??") << group;
    QTest::newRow("letters as length") << QByteArray("x1:GA??") << group;
    QTest::newRow("negative length") << QByteArray("-1:GA??") << group;
    QTest::newRow("huge length") << QByteArray("99999999999999999999999:GA??") << group;
    // ":" is 58, below the alphabet: (58 - 63) mod 64 = 59, so ":GA?" is 0xEC8080.
    QTest::newRow("second colon in body")
        << QByteArray("6:GA??:GA??") << QByteArray("  \0\xEC\x80\x80", 6);
    QTest::newRow("incomplete group") << QByteArray("3:GA?") << QByteArray();
    QTest::newRow("trailing part ignored") << QByteArray("6:GA??GA") << group;
    QTest::newRow("char above alphabet") << QByteArray("3:GA?\x7F") << group; // 127-63 = 64 -> 0
    QTest::newRow("char below alphabet") << QByteArray("3:\x07"
                                                       "A??")
                                         << group; // -56 -> 8
    // "é" is the bytes 0xC3 0xA9: 195 - 63 = 132, mod 64 = 4; 0xA9 starts an incomplete group.
    QTest::newRow("non-ascii") << QStringLiteral("3:GA?é").toUtf8() << QByteArray("  \x04");
}

void TestStringCipher::damagedText() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(m_worked.TextDecode(text), bytes);
}

void TestStringCipher::lengthPartDecidesTheBytesKept_data() {
    QTest::addColumn<QByteArray>("lengthPart");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exact") << QByteArray("6") << QStringLiteral("secret");
    QTest::newRow("larger keeps all decoded") << QByteArray("40") << QStringLiteral("secret");
    QTest::newRow("smaller cuts") << QByteArray("2") << QStringLiteral("se");
    QTest::newRow("zero") << QByteArray("0") << QString();
}

void TestStringCipher::lengthPartDecidesTheBytesKept() {
    QFETCH(QByteArray, lengthPart);
    QFETCH(QString, expected);
    const QByteArray stored = m_cipher.EncodeString("secret");
    QCOMPARE(stored.left(2), QByteArray("6:"));
    QVERIFY(writeAll(path(), "[Account]\nUsername=" + lengthPart + stored.mid(1) + "\n"));
    IniSettings settings;
    settings.setIniFile(path());
    QCOMPARE(settings.ReadString("Account", "Username", "default"), expected);
}

void TestStringCipher::damagedAccountDoesNotStopStartUp() {
    // Start-up reads both account values first and then the layout: damaged values give some
    // string, bytes that are not UTF-8 give replacement characters, and the reads go on.
    QVERIFY(writeAll(path(), "[Account]\nUsername=garbage without colon\nPassword=" +
                                 m_cipher.EncodeString("\xff\xfe") + "\n[Layout]\nmfl=-40\n"));
    IniSettings settings;
    settings.setIniFile(path());
    QVERIFY(settings.ReadString("Account", "Username", "default") != QStringLiteral("default"));
    QCOMPARE(settings.ReadString("Account", "Password", QString()),
             QString(2, QChar::ReplacementCharacter));
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 100), -40);
}

VANTIRO_TEST_CLASS(TestStringCipher)

#include "TestStringCipher.moc"
