/*
 * Opens the program's real message boxes and checks what the user would see, without a user. A
 * call such as warning() blocks in the box's own event loop until a button is pressed, so each
 * test first starts a timer that fires inside that loop. The timer finds the modal box, copies
 * what it shows and clicks a button, which lets the call return. Only then does the test compare
 * the copy with what it expects.
 */
#include "TestClass.h"

#include "look/LayoutScale.h"
#include "shell/MessageBoxDialogs.h"

#include <QFontMetrics>
#include <QScopeGuard>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace {

// A copy of the box's properties, taken while it is open because the box need not outlive the call
// that shows it. The defaults differ from what the tests expect, so a box that was never seen
// fails the comparisons.
struct BoxSeen {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    Qt::WindowModality modality = Qt::NonModal;
    // Starts as true because the only check on it wants false.
    bool hasParent = true;
    QRect geometry;
};

// Waits for the modal message box, records what it shows and presses the given button.
void answerNextBox(BoxSeen &seen, QMessageBox::StandardButton press) {
    // Has no parent and deletes itself once the box is answered. Start it before the call that
    // opens the box, and keep seen alive until that call returns, since the handler writes to it
    // by reference.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, press] {
        // The cast gives null both when no modal window is open and when it is no message box. A
        // box not yet visible is left for the next tick, as its geometry is not settled until it
        // is shown.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the click, so that no further tick handles the same box again.
        poll->stop();
        poll->deleteLater();
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            seen.buttons << box->standardButton(button);
        seen.modality = box->windowModality();
        seen.hasParent = box->parentWidget() != nullptr;
        seen.geometry = box->geometry();
        // Comes last, since the click ends the box's event loop. The button must be one the box
        // has: button() returns null for any other.
        box->button(press)->click();
    });
    poll->start();
}
} // namespace

// The real boxes behind the Dialogs seam: caption, text, icon, buttons, owner and place.
class TestMessageBoxDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxes_data();
    void boxes();
    void informationBoxCentredOverMainWindow();
    void boxWideEnoughForItsTitle_data();
    void boxWideEnoughForItsTitle();
    void longWordShowsWhole_data();
    void longWordShowsWhole();
};

// The caption is passed in for questions only; the other kinds have to set the expected one
// themselves. Those kinds also return nothing, so their answer stays at the false the test starts
// with.
void TestMessageBoxDialogs::boxes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QMessageBox::StandardButton>("press");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("buttons");
    QTest::addColumn<bool>("answer");

    const QList<QMessageBox::StandardButton> ok{QMessageBox::Ok};
    const QList<QMessageBox::StandardButton> yesNo{QMessageBox::Yes, QMessageBox::No};
    QTest::newRow("warning") << "warning" << QMessageBox::Ok << "Warning"
                             << int(QMessageBox::Warning) << ok << false;
    QTest::newRow("information") << "information" << QMessageBox::Ok << "Vantiro Viewer"
                                 << int(QMessageBox::Information) << ok << false;
    QTest::newRow("error") << "error" << QMessageBox::Ok << "Vantiro Viewer"
                           << int(QMessageBox::Critical) << ok << false;
    QTest::newRow("question yes") << "question" << QMessageBox::Yes << "Vantiro Viewer"
                                  << int(QMessageBox::Question) << yesNo << true;
    QTest::newRow("question no") << "question" << QMessageBox::No << "Update"
                                 << int(QMessageBox::Question) << yesNo << false;
}

void TestMessageBoxDialogs::boxes() {
    QFETCH(QString, kind);
    QFETCH(QMessageBox::StandardButton, press);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(QList<QMessageBox::StandardButton>, buttons);
    QFETCH(bool, answer);

    QWidget mainWindow;
    mainWindow.setGeometry(301, 261, 600, 400);
    mainWindow.show();
    MessageBoxDialogs dialogs(&mainWindow);
    // The <x> looks like a tag, and the box must still report the text just as it was given.
    const QString text = QStringLiteral("Unable to write to /tmp/<x>/vantiro.ini");

    BoxSeen seen;
    answerNextBox(seen, press);
    bool result = false;
    if (kind == QLatin1String("warning"))
        dialogs.warning(text);
    else if (kind == QLatin1String("information"))
        dialogs.information(text);
    else if (kind == QLatin1String("error"))
        dialogs.error(text);
    else
        result = dialogs.question(caption, text);

    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.text, text);
    QCOMPARE(int(seen.icon), icon);
    // The order of a box's buttons follows the platform's style, so both lists are sorted and only
    // their contents count.
    std::sort(seen.buttons.begin(), seen.buttons.end());
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QCOMPARE(result, answer);
    if (kind == QLatin1String("warning"))
        QVERIFY2(!seen.hasParent, "the warning box has no owner window");
}

void TestMessageBoxDialogs::boxWideEnoughForItsTitle_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("points");
    QTest::newRow("information, 9 pt") << "information"
                                       << "Vantiro Viewer" << 9;
    QTest::newRow("information, 14 pt") << "information"
                                        << "Vantiro Viewer" << 14;
    QTest::newRow("warning, 14 pt") << "warning"
                                    << "Warning" << 14;
    QTest::newRow("question, long caption") << "question"
                                            << "Vantiro Viewer Software Update Available" << 9;
}

// Qt sizes a message box by its contents and not by its title, so a short text under a long title
// is the case to test. The font is set before the dialogs are built and the box is measured.
void TestMessageBoxDialogs::boxWideEnoughForItsTitle() {
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(int, points);
    const QFont oldFont = QApplication::font();
    QFont font = oldFont;
    font.setPointSize(points);
    QApplication::setFont(font);
    // The application's font is shared by all tests, and a failed check returns early; the guard
    // puts the old font back on every way out. It refers to oldFont and so must be declared after
    // it.
    const auto restoreFont = qScopeGuard([&oldFont] { QApplication::setFont(oldFont); });
    MessageBoxDialogs dialogs(nullptr);

    BoxSeen seen;
    // A question has no Ok button, so it is answered with No.
    answerNextBox(seen, kind == QLatin1String("question") ? QMessageBox::No : QMessageBox::Ok);
    // The "Preferences Saved." box: a text much narrower than the title bar's needs.
    const QString text = QStringLiteral("Saved.");
    if (kind == QLatin1String("information"))
        dialogs.information(text);
    else if (kind == QLatin1String("warning"))
        dialogs.warning(text);
    else
        dialogs.question(caption, text);

    // A title bar holds the title in bold, the window's icon and three buttons of about 24
    // pixels at 8 points, all growing with the font.
    QFont bold = font;
    // The factor 4 counts the icon and the three buttons: at 8 points that is 4 times 24, or 96
    // pixels, on top of the width of the bold title.
    bold.setBold(true);
    const int needed =
        QFontMetrics(bold).horizontalAdvance(caption) + 4 * LayoutScale(font).pixels(24);
    // Checked first, because the needed width was worked out from this caption and says nothing
    // about a box with another.
    QCOMPARE(seen.caption, caption);
    QVERIFY2(seen.geometry.width() >= needed,
             qPrintable(QStringLiteral("%1 px wide, the title needs %2")
                            .arg(seen.geometry.width())
                            .arg(needed)));
}

// The main window is only given a place and never shown; its geometry is enough to centre on. It
// is declared before the dialogs, which keep a pointer to it, and so outlives them.
void TestMessageBoxDialogs::informationBoxCentredOverMainWindow() {
    QWidget mainWindow;
    mainWindow.setGeometry(40, 30, 600, 400);
    MessageBoxDialogs dialogs(nullptr); // built before the main window, as the program does
    dialogs.setMainWindow(&mainWindow);
    BoxSeen seen;
    answerNextBox(seen, QMessageBox::Ok);
    dialogs.information(QStringLiteral("Preferences Saved."));
    QCOMPARE(seen.text, QStringLiteral("Preferences Saved."));
    // The window covers x 40 to 639 and y 30 to 429, so its centre is 339,229. The two offsets may
    // add up to 4 pixels, for rounding: 2 and 2 pass, 3 and 2 do not.
    const QPoint offset = seen.geometry.center() - mainWindow.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("box centre off by %1,%2").arg(offset.x()).arg(offset.y())));
}

// The word runs through the alphabet nine times, 234 letters, and then from A to U for the other
// 21. The row of W has as many characters but needs far more width, and the last row has ordinary
// places to break before the long word.
void TestMessageBoxDialogs::longWordShowsWhole_data() {
    QTest::addColumn<QString>("text");
    QString word;
    for (int i = 0; i < 255; ++i)
        word += QChar(u'A' + i % 26);
    QTest::newRow("255 characters, no blank") << word;
    QTest::newRow("wide letters") << QString(255, u'W');
    QTest::newRow("after a sentence") << QStringLiteral("The service says: ") + word;
}

// A service message of one long word shows whole in the warning box: its label's lines, broken
// as the label breaks them, each fit its width, and together its height.
void TestMessageBoxDialogs::longWordShowsWhole() {
    QFETCH(QString, text);
    MessageBoxDialogs dialogs(nullptr);
    QString shown;
    QStringList overflows;
    auto *poll = new QTimer;
    poll->setInterval(5);
    // Captures even the timer's pointer by reference, which works because warning() below keeps
    // this function's variables alive until the click.
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        // The name Qt itself gives to the label that holds a message box's text.
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        shown = label->text();
        const int width = label->contentsRect().width();
        QTextLayout layout(shown, label->font());
        QTextOption option;
        // WordWrap breaks a line only where the text allows it. A word with no such place stays on
        // one line and runs past the width, which is the overflow looked for here.
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        // createLine() returns an invalid line when the text is used up. Each line needs its width
        // set before its height and natural width can be read.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
            if (line.naturalTextWidth() > width)
                overflows << QStringLiteral("a line %1 wide in a label %2 wide")
                                 .arg(line.naturalTextWidth())
                                 .arg(width);
        }
        layout.endLayout();
        // One pixel is allowed for fractions: in a label 60 high, lines of 60.6 pass and lines of
        // 61.2 are reported.
        if (height > label->contentsRect().height() + 1)
            overflows << QStringLiteral("lines %1 high in a label %2 high")
                             .arg(height)
                             .arg(label->contentsRect().height());
        box->button(QMessageBox::Ok)->click();
    });
    poll->start();
    dialogs.warning(text);

    // The box may add zero-width spaces as places to break, but nothing else. This check also
    // fails when no label was read, so an empty list of overflows cannot pass for success. It
    // works on a copy, as remove() changes the string.
    QCOMPARE(QString(shown).remove(QChar(0x200B)), text);
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(u'\n')));
}

VANTIRO_TEST_CLASS(TestMessageBoxDialogs)

#include "TestMessageBoxDialogs.moc"
