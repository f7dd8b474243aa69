/*
 * Runs IniSettings against a real file in a temporary folder that init() makes anew for each run.
 * Some tests put raw text in the file and compare what the reads return; others write through
 * IniSettings and check the bytes in the file as well as the values read again. Integers and
 * booleans stand in the file as plain text while strings are stored encoded, so m_cipher supplies
 * the encoded bytes where a test needs them. Each _data() function fills a table for the test of
 * the same name, which then runs once per row.
 */
#include "SettingsTests.h"
#include "TestClass.h"

#include "settings/IniSettings.h"
#include "settings/StringCipher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <memory>

// The settings component: integers and booleans as the file holds them, the forms it writes,
// and the defaults it gives when a file, section or key is missing.
class TestIniSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a table, so no run sees
    // a file left by another.
    void init();

    void integers_data();
    void integers();
    void leadingBlanksAndSign_data();
    void leadingBlanksAndSign();
    void booleans_data();
    void booleans();
    void storedForms();
    void defaultsWhenMissing();
    void longestStringRoundTrip();
    void textReadsBackAsWritten_data();
    void textReadsBackAsWritten();

private:
    // Valid only after init() has set m_dir. It only builds the name: the file does not exist
    // until a test or IniSettings writes it.
    QString path() const { return m_dir->filePath(QStringLiteral("vantiro.ini")); }

    // Removes its folder when it is replaced in the next init() or when the test object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Must encode as IniSettings does, because storedForms() compares its output with the file and
    // defaultsWhenMissing() puts its output into one.
    StringCipher m_cipher = StringCipher::fromBuildSettings();
};

void TestIniSettings::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // When a check in init() fails, Qt Test does not run the test function, so no test works with
    // an unusable folder.
    QVERIFY(m_dir->isValid());
}

void TestIniSettings::integers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    // Marks the rows whose text must be refused. It has to equal the default that integers()
    // passes to ReadInteger, and no row may hold a text that really means 77, or a refusal could
    // not be told from a conversion.
    const int def = 77;
    QTest::newRow("decimal") << QByteArray("301") << 301;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("0x") << QByteArray("0x12D") << 301;
    QTest::newRow("0X") << QByteArray("0X12d") << 301;
    QTest::newRow("dollar") << QByteArray("$FF") << 255;
    QTest::newRow("x") << QByteArray("x10") << 16;
    QTest::newRow("X") << QByteArray("X10") << 16;
    QTest::newRow("negative hex") << QByteArray("-0x1") << -1;
    // Hex with up to eight significant digits fills the 32 bits as they are, so the top bit makes
    // the number negative: $FFFFFFFF is 4294967295 unsigned and -1 here, and 0x80000000 is
    // INT_MIN.
    QTest::newRow("eight digits all ones") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("eight digits top bit") << QByteArray("0x80000000") << INT_MIN;
    QTest::newRow("eight digits largest") << QByteArray("0x7FFFFFFF") << INT_MAX;
    // The sign is applied after the bits are taken: 0xFFFFFFFF is -1, and its negation is 1.
    QTest::newRow("eight digits negated") << QByteArray("-0xFFFFFFFF") << 1;
    // Nine digits too, but the value fits. The limit is on the value and not on the number of
    // digits, as the next row shows with 0x100000000, which needs 33 bits.
    QTest::newRow("hex with leading zeros") << QByteArray("0x000000001") << 1;
    QTest::newRow("nine digits") << QByteArray("0x100000000") << def;
    // Without a prefix the text is read as decimal, where F is no digit.
    QTest::newRow("hex without prefix") << QByteArray("FFFFFFFF") << def;
    QTest::newRow("prefix without digits") << QByteArray("0x") << def;
    QTest::newRow("dollar alone") << QByteArray("$") << def;
    QTest::newRow("number then letters") << QByteArray("123abc") << def;
    QTest::newRow("bad hex digit") << QByteArray("0x12G") << def;
    QTest::newRow("empty") << QByteArray("") << def;
    QTest::newRow("sign only") << QByteArray("-") << def;
    QTest::newRow("two signs") << QByteArray("--5") << def;
    QTest::newRow("inner blank") << QByteArray("1 2") << def;
    QTest::newRow("decimal point") << QByteArray("1.0") << def;
    QTest::newRow("largest") << QByteArray("2147483647") << INT_MAX;
    QTest::newRow("smallest") << QByteArray("-2147483648") << INT_MIN;
    // Decimal does not wrap as hex does: one past INT_MAX gives the default, not INT_MIN.
    QTest::newRow("above range") << QByteArray("2147483648") << def;
    QTest::newRow("below range") << QByteArray("-2147483649") << def;
    // Twenty digits are too many even for 64 bits, so a conversion that goes through a wider
    // integer has to notice that overflow as well.
    QTest::newRow("far out of range") << QByteArray("99999999999999999999") << def;
    // The quotes around a value are taken off before the conversion sees it.
    QTest::newRow("quoted") << QByteArray("\"42\"") << 42;
    // Unicode counts these as decimal digits, and QChar::isDigit() accepts them. Only ASCII digits
    // may convert.
    QTest::newRow("arabic-indic digits") << QStringLiteral("٤٢").toUtf8() << def;
}

void TestIniSettings::integers() {
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    // The row's bytes go into the file unchanged, so the test covers the reading of the line as
    // well as the conversion.
    QVERIFY(writeAll(path(), "[Layout]\nmfl=" + text + "\n"));
    IniSettings settings;
    settings.setIniFile(path());
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 77), expected);
}

void TestIniSettings::leadingBlanksAndSign_data() {
    // The file trims blanks around values; the conversion itself allows leading blanks too.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<int>("expected");
    QTest::newRow("blanks") << QStringLiteral("   42") << true << 42;
    QTest::newRow("tab and sign") << QStringLiteral("\t-7") << true << -7;
    QTest::newRow("blanks then hex") << QStringLiteral("  $10") << true << 16;
    // The expected number is not looked at in rows that must not convert; 0 only fills the column.
    QTest::newRow("blank after sign") << QStringLiteral("- 7") << false << 0;
    // Only leading blanks are skipped. After the last digit nothing may follow, not even a blank.
    QTest::newRow("trailing blank") << QStringLiteral("7 ") << false << 0;
}

void TestIniSettings::leadingBlanksAndSign() {
    QFETCH(QString, text);
    QFETCH(bool, converts);
    QFETCH(int, expected);
    qint32 value = 0;
    // Calls the conversion directly, because blanks around a value in a file would be gone before
    // they reached it.
    QCOMPARE(IniSettings::parseInteger(text, value), converts);
    if (converts)
        QCOMPARE(value, expected);
}

void TestIniSettings::booleans_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    QTest::newRow("word, default true") << QByteArray("True") << true << true;
    // This row and the one before it differ only in the default, and so does the result: words are
    // not understood as booleans, and the text "True" counts as no number at all.
    QTest::newRow("word, default false") << QByteArray("True") << false << false;
    QTest::newRow("false word, default true") << QByteArray("false") << true << true;
    QTest::newRow("1") << QByteArray("1") << false << true;
    // Whatever converts to a number other than 0 is true, so 2 and -1 are as good as 1.
    QTest::newRow("2") << QByteArray("2") << false << true;
    QTest::newRow("-1") << QByteArray("-1") << false << true;
    QTest::newRow("0") << QByteArray("0") << true << false;
    // Booleans take the same number forms as integers, hex included.
    QTest::newRow("0x0") << QByteArray("0x0") << true << false;
    QTest::newRow("empty, default true") << QByteArray("") << true << true;
    QTest::newRow("empty, default false") << QByteArray("") << false << false;
}

void TestIniSettings::booleans() {
    QFETCH(QByteArray, text);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    QVERIFY(writeAll(path(), "[Settings]\nautologin=" + text + "\n"));
    IniSettings settings;
    settings.setIniFile(path());
    QCOMPARE(settings.ReadBool("Settings", "autologin", def), expected);
}

void TestIniSettings::storedForms() {
    IniSettings settings;
    settings.setIniFile(path());
    // INT_MIN below is the edge case of the written form: its digits cannot be had by negating it,
    // since 2147483648 does not fit an int.
    settings.WriteInteger("Layout", "mfl", -1200);
    settings.WriteInteger("Layout", "mft", INT_MIN);
    settings.WriteInteger("Layout", "mfh", 0);
    settings.WriteBool("Settings", "autologin", true);
    settings.WriteBool("Settings", "autorefresh", false);
    settings.WriteString("Account", "Password", QString());
    const QByteArray emptyString = m_cipher.EncodeString(QByteArray());
    // An empty string is not stored as nothing. Its six encoded bytes let a later read tell a
    // saved empty password from a missing one.
    QCOMPARE(emptyString.size(), 6);
    // Compares the whole file, which fixes the order of sections and keys as that of the writes,
    // the single line feeds, and the absence of blank lines. It also needs the encoding to give
    // the same bytes each time for the same text.
    QCOMPARE(readAll(path()), "[Layout]\nmfl=-1200\nmft=-2147483648\nmfh=0\n"
                              "[Settings]\nautologin=1\nautorefresh=0\n"
                              "[Account]\nPassword=" +
                                  emptyString + "\n");
    // The defaults here differ from the stored values, so a read that failed to find its key would
    // show.
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 5), -1200);
    QCOMPARE(settings.ReadInteger("Layout", "mft", 5), INT_MIN);
    QCOMPARE(settings.ReadBool("Settings", "autologin", false), true);
    QCOMPARE(settings.ReadBool("Settings", "autorefresh", true), false);
    QCOMPARE(settings.ReadString("Account", "Password", "default"), QString());
}

void TestIniSettings::defaultsWhenMissing() {
    IniSettings settings;
    settings.setIniFile(path());

    // No file: every read gives the default and the file is not created.
    QCOMPARE(settings.ReadString("Account", "Username", "someone"), QStringLiteral("someone"));
    QCOMPARE(settings.ReadString("Account", "Password", QString()), QString());
    QCOMPARE(settings.ReadInteger("Layout", "mfl", -33), -33);
    QCOMPARE(settings.ReadBool("Settings", "autologin", true), true);
    QCOMPARE(settings.ReadBool("Site.example.com", "expanded", false), false);
    QVERIFY(!QFile::exists(path()));
    // Reading must leave nothing else behind either, such as a lock or temporary file.
    QVERIFY(QDir(m_dir->path()).isEmpty());

    // Missing section, then missing key.
    QVERIFY(writeAll(path(), "[Other]\nUsername=" + m_cipher.EncodeString("a") + "\nmfl=3\n"));
    // The same IniSettings object saw no file a moment ago, so it must notice content that was put
    // there without it. The keys exist, but under [Other], and must not be found from another
    // section.
    QCOMPARE(settings.ReadString("Account", "Username", "someone"), QStringLiteral("someone"));
    QCOMPARE(settings.ReadInteger("Layout", "mfl", -33), -33);
    QVERIFY(
        writeAll(path(), "[Account]\nUser=" + m_cipher.EncodeString("a") + "\n[Layout]\nmft=3\n"));
    // Both sections are there now. "User" is only the beginning of "Username", and mft is a
    // neighbour of mfl; neither may pass for the key asked for.
    QCOMPARE(settings.ReadString("Account", "Username", "someone"), QStringLiteral("someone"));
    QCOMPARE(settings.ReadInteger("Layout", "mfl", -33), -33);

    // A file that is a folder cannot be read: defaults again.
    settings.setIniFile(m_dir->path());
    QCOMPARE(settings.ReadInteger("Layout", "mfl", -33), -33);
}

void TestIniSettings::longestStringRoundTrip() {
    QString value;
    // 1530 characters are 17 rounds of the 90 from '!' to 'z'. They include '=', ';', '[' and the
    // double quote, which could upset an INI file if they were stored as they are.
    for (int i = 0; i < 1530; ++i)
        value.append(QChar(u'!' + i % 90));
    IniSettings settings;
    settings.setIniFile(path());
    settings.WriteString("Account", "Username", value);
    const QByteArray content = readAll(path());
    // The first '=' is the one after the key, since neither the header nor the key holds one, and
    // any later '=' stays in the value. chopped(1) drops the line feed that ends the file.
    const QByteArray stored = content.mid(content.indexOf('=') + 1).chopped(1);
    QCOMPARE(stored.size(), 2045);
    QCOMPARE(settings.ReadString("Account", "Username", QString()), value);
}

void TestIniSettings::textReadsBackAsWritten_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // At the start of a text a decoder may take U+FEFF for a byte order mark and drop it. Each
    // part of an entry is decoded or compared by itself, so each gets its own row.
    const QString bom(QChar(0xFEFF));
    QTest::newRow("U+FEFF starting the value") << "Account"
                                               << "Username" << bom + "demo";
    QTest::newRow("U+FEFF alone") << "Account"
                                  << "Username" << bom;
    QTest::newRow("U+FEFF starting the section") << bom + "Site.a"
                                                 << "expanded"
                                                 << "1";
    QTest::newRow("U+FEFF starting the key") << "Account" << bom + "Username"
                                             << "demo";
    QTest::newRow("U+FEFF inside") << "Site." + bom << "x" + bom << "a" + bom + "b";
    // Blanks at the ends of a name can be lost when the file is parsed. Unless the lookup allows
    // for that, the name asked for never matches the one in the file.
    QTest::newRow("blank ending the section") << "Site.a "
                                              << "expanded"
                                              << "1";
    QTest::newRow("blank ending the key") << "Account"
                                          << "Username "
                                          << "demo";
    QTest::newRow("blank and tab starting the section") << " \tSite.a"
                                                        << "expanded"
                                                        << "1";
}

void TestIniSettings::textReadsBackAsWritten() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    IniSettings settings;
    settings.setIniFile(path());

    settings.WriteString(section, key, value);
    settings.WriteString(section, key, value);
    // Gives the file a second section, so that the entry is read from one that is not the last.
    // Its header is also the only one with a line feed before it: the first opens the file, and a
    // repeated section would raise the count below to 2.
    settings.WriteString(QStringLiteral("Other"), QStringLiteral("k"), QStringLiteral("v"));

    QCOMPARE(settings.ReadString(section, key, QStringLiteral("missing")), value);
    // Written twice, kept once: the second write found the first.
    QCOMPARE(readAll(path()).count("\n["), 1);
}

VANTIRO_TEST_CLASS(TestIniSettings)

#include "TestIniSettings.moc"
