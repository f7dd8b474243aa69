/*
 * Fixes the order of version strings through UpdateVersion::isNewer(), one table row for each pair
 * of versions. Parts are compared as numbers from the left and the first difference decides; once
 * a part that is not a number is reached, the whole strings are compared instead. Equal versions
 * are not newer.
 */
#include "TestClass.h"
#include "UpdateTests.h"

#include "update/UpdateVersion.h"

#include <QTest>

class TestUpdateVersion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isNewer_data();
    void isNewer();
};

void TestUpdateVersion::isNewer_data() {
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");

    // The leading zero in the third part makes a string comparison and a numeric one disagree,
    // which the rows below use.
    const QString current = QStringLiteral("0.1.05020101");
    // The program's own version against what the service may offer.
    QTest::newRow("fourth part decides: 1 against a missing 0")
        << "0.1.05020101.1" << current << true;
    QTest::newRow("parts compare as numbers: 5020101 equals 05020101")
        << "0.1.5020101" << current << false;
    QTest::newRow("same string") << current << current << false;
    QTest::newRow("older third part") << "0.1.05020100" << current << false;
    QTest::newRow("newer third part") << "0.1.05020102" << current << true;
    QTest::newRow("newer second part, shorter") << "0.2" << current << true;
    QTest::newRow("newer first part") << "1" << current << true;
    QTest::newRow("older second part") << "0.0.99999999" << current << false;
    // As strings, 0.1.10 would sort before 0.1.9, because 1 comes before 9.
    QTest::newRow("numbers, not strings: 10 after 9") << "0.1.10"
                                                      << "0.1.9" << true;
    // The third part exceeds the largest unsigned 64-bit number, about 1.8e19, so an ordinary
    // integer conversion would fail on it.
    QTest::newRow("numbers beyond 64 bits") << "0.1.99999999999999999999999" << current << true;
    // Missing parts count as 0; parts after the fourth are ignored.
    QTest::newRow("explicit zero fourth part") << "0.1.05020101.0" << current << false;
    QTest::newRow("two parts against four") << "0.1"
                                            << "0.1.0.0" << false;
    QTest::newRow("four parts against two") << "0.1.0.1"
                                            << "0.1" << true;
    QTest::newRow("fifth part ignored") << "0.1.05020101.0.7" << current << false;
    // Letters: the whole strings decide once a part is not a number.
    QTest::newRow("letters in the first part, sorting after") << "a.1" << current << true;
    // The character ! has code 33, below the 48 of 0, while the a of the row above has 97.
    QTest::newRow("letters in the first part, sorting before") << "!.9" << current << false;
    // 0a is no number, so the strings decide at their second character: a (97) against the dot
    // (46).
    QTest::newRow("digits and a letter in the first part") << "0a" << current << true;
    // 0 is below 1 in the second part, which settles the matter before x is reached.
    QTest::newRow("letters in a later part after a lower part do not count")
        << "0.0.x" << current << false;
    QTest::newRow("letters in a later part after a higher part do not count")
        << "1.x" << current << true;
    QTest::newRow("letters in the third part after equal parts")
        << "0.1.0502010x" << current << true;
    // The program's version is a prefix of the offered one, and the longer string sorts after it.
    QTest::newRow("letters in the fourth part after equal parts")
        << "0.1.05020101.b" << current << true;
    // The rule holds for either side: 1 (49) sorts before b (98), so the offer is not newer.
    QTest::newRow("letters on the program's side") << "0.1.1"
                                                   << "0.1.beta" << false;
    // The second part is empty and so no number; in the strings the dot (46) meets 1 (49) and
    // sorts first.
    QTest::newRow("empty part compares the strings") << "0..1" << current << false;
    QTest::newRow("empty version") << "" << current << false;
    // Read as a number, +2 would beat 1 and give true. As text, + (43) sorts before 1 (49), hence
    // false.
    QTest::newRow("sign is not a number") << "0.+2"
                                          << "0.1" << false;
}

void TestUpdateVersion::isNewer() {
    QFETCH(QString, offered);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(UpdateVersion::isNewer(offered, current), newer);
}

VANTIRO_TEST_CLASS(TestUpdateVersion)

#include "TestUpdateVersion.moc"
