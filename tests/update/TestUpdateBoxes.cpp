/*
 * Checks how update messages are put before the user: style marks in brackets become rich text,
 * and message boxes show the result. styleText() compares plain strings, while modalBoxes() and
 * modelessBox() open real QMessageBox widgets, read their contents and press their buttons. A
 * modal call returns only when its box is closed, so the code that inspects and closes it is
 * queued before the call. The modeless box is inspected directly after the call that opens it.
 */
#include "TestClass.h"
#include "UpdateTests.h"

#include "update/UpdateMessageBoxDialogs.h"
#include "update/UpdateStyleText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(UpdateBox::Icon)

namespace {

// Sorted, so that the order in which Qt lists the buttons does not matter. The expected list has
// to be sorted the same way before comparing.
QStringList buttonTexts(QMessageBox *box) {
    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

// The match is exact and includes the mnemonic mark: "Yes" would not find the button "&Yes".
QAbstractButton *buttonNamed(QMessageBox *box, const QString &text) {
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

class TestUpdateBoxes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void styleText_data();
    void styleText();
    void modalBoxes_data();
    void modalBoxes();
    void modelessBox();
};

void TestUpdateBoxes::styleText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("richText");

    QTest::newRow("bold program name")
        << "A newer version of [b]Vantiro Viewer[] was released.\n\nDo you want"
        << "A newer version of <b>Vantiro Viewer</b> was released.<br><br>Do you want";
    QTest::newRow("release notes with [B], [NAVY] and [DEF]")
        << "\n[B]Fixed:[DEF] [NAVY]tray icon[DEF]\n"
        << "<br><b>Fixed:</b> <span style=\"color:#000080\">tray icon</span><br>";
    // A single [DEF] closes both open styles, innermost first, so the span ends before the bold
    // and y is left plain.
    QTest::newRow("[DEF] ends styles inside each other")
        << "[B][NAVY]x[DEF]y"
        << "<b><span style=\"color:#000080\">x</span></b>y";
    QTest::newRow("unclosed style ends with the text") << "[i]x"
                                                       << "<i>x</i>";
    // CR LF counts as one break: "a\r\nb" gives one <br>, not two.
    QTest::newRow("CR LF, LF and CR break lines") << "a\r\nb\nc\rd"
                                                  << "a<br>b<br>c<br>d";
    QTest::newRow("other brackets stay") << "see [1] and [note]"
                                         << "see [1] and [note]";
    QTest::newRow("unclosed bracket stays") << "a [b"
                                            << "a [b";
    // The result is displayed as rich text, so an unescaped tag from the notes would be rendered
    // instead of read.
    QTest::newRow("markup in the notes is shown as text")
        << "<img src=x> & \"q\""
        << "&lt;img src=x&gt; &amp; &quot;q&quot;";
}

void TestUpdateBoxes::styleText() {
    QFETCH(QString, text);
    QFETCH(QString, richText);
    QCOMPARE(UpdateStyleText::toRichText(text), richText);
}

void TestUpdateBoxes::modalBoxes_data() {
    QTest::addColumn<bool>("question");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<UpdateBox::Icon>("icon");
    QTest::addColumn<QMessageBox::Icon>("shownIcon");

    const QStringList yesLater{QStringLiteral("&Yes"), QStringLiteral("&Later")};
    QTest::newRow("question answered yes")
        << true << yesLater << "&Yes" << true << UpdateBox::Icon::Update << QMessageBox::NoIcon;
    QTest::newRow("question answered later") << true << yesLater << "&Later" << false
                                             << UpdateBox::Icon::Question << QMessageBox::Question;
    // An empty press stands for the Escape key, which has to count as "no".
    QTest::newRow("question closed with Escape")
        << true << yesLater << "" << false << UpdateBox::Icon::Error << QMessageBox::Critical;
    // tell() gives no answer, so the expected value is just the initial false of result.
    QTest::newRow("message") << false << QStringList{QStringLiteral("OK")} << "OK" << false
                             << UpdateBox::Icon::Information << QMessageBox::Information;
}

void TestUpdateBoxes::modalBoxes() {
    QFETCH(bool, question);
    QFETCH(QStringList, buttons);
    QFETCH(QString, press);
    QFETCH(bool, answer);
    QFETCH(UpdateBox::Icon, icon);
    QFETCH(QMessageBox::Icon, shownIcon);

    const UpdateBox box{QStringLiteral("Application update wizard"), icon,
                        QStringLiteral("A newer version of [b]Vantiro Viewer[] was released."),
                        buttons};
    // Filled by the lambda while the box is open and compared after the call has returned.
    QString title, text;
    QStringList shownButtons;
    bool modal = false;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    bool hasPixmap = false;
    // The timer cannot fire before an event loop runs. The first one to run is that of the modal
    // box, so the box is already open when the lambda looks for it.
    QTimer::singleShot(0, this, [&] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        title = shown->windowTitle();
        text = shown->text();
        shownButtons = buttonTexts(shown);
        modal = shown->windowModality() == Qt::ApplicationModal;
        seenIcon = shown->icon();
        hasPixmap = !shown->iconPixmap().isNull();
        if (press.isEmpty())
            QTest::keyClick(shown, Qt::Key_Escape);
        else
            buttonNamed(shown, press)->click();
    });

    UpdateMessageBoxDialogs dialogs;
    bool result = false;
    if (question)
        result = dialogs.ask(box);
    else
        dialogs.tell(box);

    QCOMPARE(title, QStringLiteral("Application update wizard"));
    QCOMPARE(text, QStringLiteral("A newer version of <b>Vantiro Viewer</b> was released."));
    // The box holds its own copy of the list, so sorting here changes only the expectation.
    buttons.sort();
    QCOMPARE(shownButtons, buttons);
    QVERIFY(modal);
    QCOMPARE(seenIcon, shownIcon);
    // Required for UpdateBox::Icon::Update as well, where icon() is NoIcon: its picture has to be
    // set separately.
    QVERIFY(hasPixmap);
    QCOMPARE(result, answer);
}

void TestUpdateBoxes::modelessBox() {
    UpdateMessageBoxDialogs dialogs;
    int dismissed = 0;
    dialogs.tellModeless({QStringLiteral("Vantiro Viewer"),
                          UpdateBox::Icon::Warning,
                          QStringLiteral("Software update failed. Error Id: 1x001. Please try "
                                         "again later."),
                          {QStringLiteral("OK")}},
                         [&] { ++dismissed; });

    // Shown at once, without blocking, and blocking no other window.
    QMessageBox *shown = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            shown = box;
    QVERIFY(shown);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(shown->windowModality(), Qt::NonModal);
    QCOMPARE(shown->windowTitle(), QStringLiteral("Vantiro Viewer"));
    QCOMPARE(shown->icon(), QMessageBox::Warning);
    QCOMPARE(shown->text(),
             QStringLiteral("Software update failed. Error Id: 1x001. Please try again later."));
    // Showing the box must not count as dismissing it; the callback runs only on the click below.
    QCOMPARE(dismissed, 0);

    // The box is deleted after closing, which would leave shown dangling. QPointer turns null at
    // that moment, so the deletion can be observed.
    const QPointer<QMessageBox> guard(shown);
    buttonNamed(shown, QStringLiteral("OK"))->click();
    QCOMPARE(dismissed, 1);
    // Deletion may need another turn of the event loop, hence the polling, whereas the callback
    // must already have run when click() returns.
    QTRY_VERIFY(guard.isNull()); // deleted once closed
}

VANTIRO_TEST_CLASS(TestUpdateBoxes)

#include "TestUpdateBoxes.moc"
