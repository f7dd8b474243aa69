/*
 * Shows the program's windows with application fonts of 8, 9, 11 and 14 points and fails when a
 * control is too small for its text. clippedControls() measures the controls of a shown window and
 * describes the ones that are cut; the tests want that list empty, so a failure names the
 * controls. The application font is shared state: a sized test sets it before it builds its
 * windows, and cleanup() puts back the font initTestCase() saved. The last test needs no sizes and
 * looks at the pixels of the pictures instead.
 */
#include "LooksTests.h"

#include "MainFormFixture.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "shell/AboutBox.h"
#include "shell/DesktopAlertWindow.h"
#include "shell/ProgramIcon.h"
#include "shell/ProgressWindowFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

namespace {
// One site with two rows. mainWindow() measures the site's name as a literal of its own, so the
// two must be changed together.
const QByteArray TypicalReport =
    "<body><site><name>www.example.com</name>"
    "<row><val0>Today</val0><val1>54</val1><val2>21</val2><val3>6</val3><val4>27</val4></row>"
    "<row><val0>This Month</val0><val1>137254</val1><val2>54121</val2><val3>14506</val3>"
    "<val4>68627</val4></row></site></body>";

// remove() edits in place; taking the text by value keeps the caller's string as it was.
QString withoutMnemonics(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Every visible control of window whose text is cut: its text needs more room than it has.
QStringList clippedControls(QWidget *window) {
    QStringList clipped;
    // Adds an entry only on failure. The two numbers are the size of the whole widget, so for a
    // framed label they can be larger than the room that was tested.
    auto check = [&clipped](const QWidget *widget, bool fits, const QString &text) {
        if (!fits)
            clipped << QStringLiteral("%1 \"%2\" (%3 x %4)")
                           .arg(widget->objectName(), text)
                           .arg(widget->width())
                           .arg(widget->height());
    };
    // Hidden labels are passed over, so the window must be shown first, and a page that is not in
    // front is not measured until it is.
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        // Wrapped text can always break to the width, so the height it then needs decides. Other
        // labels must fit in both directions.
        if (label->wordWrap()) {
            check(label, label->heightForWidth(label->width()) <= label->height(), label->text());
        } else {
            // TextShowMnemonic keeps the & of a mnemonic from counting as a character. The label's
            // margin lies inside contentsRect(), so it is added to the text for both sides: a text
            // 100 wide with a margin of 4 needs 108.
            const QFontMetrics metrics(label->font());
            const QSize needed =
                metrics.size(Qt::TextShowMnemonic, label->text()) + QSize(2 * label->margin(), 0);
            check(label, needed.width() <= room.width() && needed.height() <= room.height(),
                  label->text());
        }
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // The style's hint covers the frame and padding as well as the text, so a button can fail
        // here before a letter is really lost.
        const QSize hint = button->sizeHint();
        check(button, hint.width() <= button->width() && hint.height() <= button->height(),
              withoutMnemonics(button->text()));
    }
    for (QGroupBox *group : window->findChildren<QGroupBox *>()) {
        if (!group->isVisible())
            continue;
        // Only the width is compared, and strictly: a title 100 wide needs a box of at least 101.
        const QFontMetrics metrics(group->font());
        check(group, metrics.horizontalAdvance(group->title()) < group->width(), group->title());
    }
    for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
        const QFontMetrics metrics(tabs->font());
        // The style's own space beside a tab's text counts as needed room: a text 60 wide with 24
        // of padding wants a tab of 84 or more.
        const int padding = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                check(tabs,
                      metrics.horizontalAdvance(tabs->tabText(i)) + padding <=
                          tabs->tabRect(i).width(),
                      tabs->tabText(i));
    }
    return clipped;
}
} // namespace

// QtTest pairs mainWindow() and smallerWindows() with their _data functions by name and runs them
// once for each font row, with cleanup() after each of those runs.
class TestFontScaling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void mainWindow_data();
    void mainWindow();
    void smallerWindows_data();
    void smallerWindows();
    void picturesAtDevicePixelRatio();

private:
    void addFontRows();
    QFont m_originalFont;
};

void TestFontScaling::initTestCase() {
    // Saved before the first test runs, while the font is still the one the application started
    // with.
    m_originalFont = QApplication::font();
    qInfo("device pixel ratio %.1f", qApp->devicePixelRatio());
}

void TestFontScaling::cleanup() {
    // Also runs after a failed row, so a 14 point font does not reach the next test.
    QApplication::setFont(m_originalFont);
}

void TestFontScaling::addFontRows() {
    QTest::addColumn<qreal>("points");
    // The row's name comes from the size, 8.0 giving "8 pt", and appears in the test's output
    // beside a failure.
    for (const qreal points : {8.0, 9.0, 11.0, 14.0})
        QTest::addRow("%g pt", points) << points;
}

void TestFontScaling::mainWindow_data() {
    addFontRows();
}

void TestFontScaling::mainWindow() {
    QFETCH(qreal, points);
    // Set before the window is created, so that its widgets are built and laid out with this font.
    QApplication::setFont(fontOfSize(points));
    MainFormFixture f;
    // A height saved by an earlier run is honoured at every font size.
    f.settings().WriteInteger(QStringLiteral("Layout"), QStringLiteral("mfh"), 760);
    TMainForm &window = f.create();
    window.show();
    // Sizes are final only once the window is on screen; measured earlier, the layout may not have
    // been applied.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.height(), 760);

    // The Settings page, with every status text panel 0 can show.
    QStringList clipped = clippedControls(&window);
    auto *state = f.control<QLabel>("StatusPanel0");
    auto *activity = f.control<QLabel>("StatusPanel1");
    // clippedControls() sees just the text a label holds now, so the other texts are measured here
    // against the label's room without being set. The longest text for panel 1 follows in the same
    // way.
    for (const char *text : {"Not Connected", "Logged In", "Logged Off"}) {
        if (QFontMetrics(state->font()).horizontalAdvance(QString::fromLatin1(text)) >
            state->contentsRect().width())
            clipped << QStringLiteral("StatusPanel0 \"%1\"").arg(QString::fromLatin1(text));
    }
    if (QFontMetrics(activity->font())
            .horizontalAdvance(QStringLiteral("Downloading General Summary...")) >
        activity->contentsRect().width())
        clipped << QStringLiteral("StatusPanel1");
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));

    // The report: every heading in full, the columns inside the view, a typical site name
    // inside the first column.
    f.logIn();
    window.LoginTimerTimer();
    f.respond(MainFormFixture::response("summary", "0", "S1", "1", {}, TypicalReport));
    QTreeView *tree = window.TreeViewForm().VST();
    // Waits with events running, since the columns can be measured only after the tree has
    // appeared.
    QTRY_VERIFY(tree->isVisible());
    QHeaderView *header = tree->header();
    // Starts at 1: the first column is judged by the site's name below, not by its heading.
    for (int column = 1; column < ReportTreeModel::ColumnCount; ++column) {
        const QString heading =
            window.TreeViewForm().model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                 qPrintable(heading));
    }
    // The header's length is the sum of its columns; if it were larger than the viewport, the view
    // would have to scroll sideways.
    QVERIFY2(header->length() <= tree->viewport()->width(),
             qPrintable(QStringLiteral("columns %1 wide in a view of %2")
                            .arg(header->length())
                            .arg(tree->viewport()->width())));
    const QModelIndex site = window.TreeViewForm().firstSite();
    // Measured in bold, which normally needs more room than the plain font of the tree.
    QFont bold = tree->font();
    bold.setBold(true);
    const int nameWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("www.example.com"));
    // visualRect() of the first column begins after the tree's indentation, so this is the room
    // really left for the name. With 8 pixels to spare, a name 110 wide needs 118.
    QVERIFY2(nameWidth + 8 <= tree->visualRect(site).width(),
             qPrintable(QStringLiteral("name %1 wide, column %2")
                            .arg(nameWidth)
                            .arg(tree->visualRect(site).width())));
    // Measured again because the tree's page is now in front, with controls the first pass skipped
    // as hidden.
    clipped = clippedControls(&window);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

void TestFontScaling::smallerWindows_data() {
    addFontRows();
}

void TestFontScaling::smallerWindows() {
    QFETCH(qreal, points);
    // The font comes before the three windows for the same reason as in mainWindow().
    QApplication::setFont(fontOfSize(points));

    DesktopAlertWindow alert(QStringLiteral(" Vantiro Viewer"),
                             QStringLiteral("\n\rGeneral Summary Report update complete.\n\r\n\r"
                                            "15 Dec 2026 14:48:15"),
                             ProgramIcon::icon());
    ProgressWindowFrame progress;
    progress.setText(QStringLiteral("Downloading General Summary report..."));
    AboutBox about;
    // The list's type is spelled out because the three pointers have different types and none
    // could be deduced.
    for (QWidget *window : std::initializer_list<QWidget *>{&alert, &progress, &about}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList clipped = clippedControls(window);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }
    // The alert's texts grow with the desktop's font, never below the designed 8 points.
    QCOMPARE(alert.headerLabel()->font().pointSizeF(), qMax<qreal>(8.0, points));
}

// Neither window is shown; the pictures are read straight from their labels.
void TestFontScaling::picturesAtDevicePixelRatio() {
    AboutBox about;
    DesktopAlertWindow alert(QStringLiteral(" Vantiro Viewer"), QStringLiteral("New data"),
                             ProgramIcon::icon());
    const qreal ratio = about.devicePixelRatioF();
    const QPixmap aboutPicture = about.findChild<QLabel *>(QStringLiteral("Icon"))->pixmap();
    const QPixmap alertPicture = alert.pictureLabel()->pixmap();
    for (const QPixmap &picture : {aboutPicture, alertPicture}) {
        // The pixmap must carry the ratio as well as the pixels: at ratio 2, a picture 48 wide on
        // screen has 96 pixels.
        QCOMPARE(picture.devicePixelRatio(), ratio);
        // Drawn for the device's pixels, not scaled up from a smaller picture: the edge of the
        // rounded square is as sharp as the device allows.
        QCOMPARE(picture.size(), picture.deviceIndependentSize().toSize() * ratio);
    }
    // The size asked for is in logical units, so at ratio 1.5 the pixmap must be 384 pixels wide,
    // not 256.
    const QPixmap big = ProgramIcon::icon().pixmap(QSize(256, 256), ratio);
    QCOMPARE(big.size(), QSize(256, 256) * ratio);
    // Its centre column at the tallest bar is white, its corner transparent.
    const QImage image = big.toImage();
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    // The column is a fraction of the width, so it holds at any ratio: 46.5 / 64 of 256 is pixel
    // 186, of 512 pixel 372.
    QCOMPARE(QColor(image.pixel(int(46.5 / 64 * image.width()), image.height() / 2)),
             QColor(Qt::white));
}

// qExec() returns the number of failed tests, so 0 means success.
int runTestFontScaling(int argc, char **argv) {
    TestFontScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestFontScaling.moc"
