/*
 * Compares ServiceText's results with expected strings. One table of texts and limits goes through
 * both line() and lines(), which differ in what becomes of line breaks. Two further tests cover
 * filling a label and putting zero-width spaces into words wider than a given width.
 */
#include "TestClass.h"
#include "look/ServiceText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>

// The rule for showing a service's texts: control characters, cutting, and where a long word
// may break.
class TestServiceText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shown_data();
    void shown();
    void labelIsPlainText();
    void onlyWordsTooWideBreak();
};

void TestServiceText::shown_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("lines");
    QTest::newRow("as it is") << QStringLiteral("www.example.com") << 100
                              << QStringLiteral("www.example.com")
                              << QStringLiteral("www.example.com");
    // The literal is split after its \x escapes because such an escape takes in every hex digit
    // that follows: \x01b would be one character.
    QTest::newRow("control characters")
        << QStringLiteral("a\x01"
                          "b\tc\x1B"
                          "d\x7F"
                          "e\u0085"
                          "f")
        << 100 << QStringLiteral("a b c d e f") << QStringLiteral("a b c d e f");
    // line() makes each break character a blank, so \n\r gives two; lines() takes \n\r and \r\n
    // each as one break.
    QTest::newRow("line breaks") << QStringLiteral("one\n\rtwo\r\nthree") << 100
                                 << QStringLiteral("one  two  three")
                                 << QStringLiteral("one\ntwo\nthree");
    // The ellipsis counts towards the limit: 4 letters and the ellipsis make 5.
    QTest::newRow("cut") << QStringLiteral("abcdefghij") << 5 << QStringLiteral("abcd\u2026")
                         << QStringLiteral("abcd\u2026");
    QTest::newRow("exactly the limit")
        << QStringLiteral("abcde") << 5 << QStringLiteral("abcde") << QStringLiteral("abcde");
    // Lengths are in UTF-16 units, here 3 + 2 + 1 = 6. Keeping 4 before the ellipsis would split
    // the surrogate pair, so the pair goes as a whole.
    QTest::newRow("cut before a character beyond 16 bits")
        << QStringLiteral("abc\U0001F600z") << 5 << QStringLiteral("abc\u2026")
        << QStringLiteral("abc\u2026");
}

void TestServiceText::shown() {
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, line);
    QFETCH(QString, lines);
    QCOMPARE(ServiceText::line(text, limit), line);
    QCOMPARE(ServiceText::lines(text, limit), lines);
}

void TestServiceText::labelIsPlainText() {
    QLabel label;
    // Starts as rich text, so the check below shows that show() itself changes the format.
    label.setTextFormat(Qt::RichText);
    ServiceText::show(&label, QStringLiteral("<b>x</b>\r\n"));
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.text(), QStringLiteral("<b>x</b>\n"));
}

void TestServiceText::onlyWordsTooWideBreak() {
    const QFontMetrics metrics(QApplication::font());
    const QString word = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(word);
    // One pixel less than the alphabet's own width makes that word just too wide.
    const QString broken = ServiceText::breakableAnywhere(QStringLiteral("short ") + word +
                                                              QStringLiteral(" e\u0301\U0001F600x"),
                                                          metrics, width - 1);
    QCOMPARE(broken.section(u' ', 0, 0), QStringLiteral("short"));
    // Splitting at an empty separator leaves an empty entry at both ends; mid(1, 26) keeps the
    // letters alone.
    QCOMPARE(broken.section(u' ', 1, 1), word.split(QString()).mid(1, 26).join(QChar(0x200B)));
    // A word that fits stays whole, marks and characters beyond 16 bits included.
    QCOMPARE(broken.section(u' ', 2, 2), QStringLiteral("e\u0301\U0001F600x"));
    // At width 0 every word is too wide, yet an accent stays with its letter and a surrogate pair
    // stays whole.
    QCOMPARE(ServiceText::breakableAnywhere(QStringLiteral("e\u0301\U0001F600x"), metrics, 0),
             QStringLiteral("e\u0301\u200B\U0001F600\u200Bx"));
}

VANTIRO_TEST_CLASS(TestServiceText)

#include "TestServiceText.moc"
