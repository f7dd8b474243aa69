#include "ClippedControls.h"
#include "FontScalingTest.h"
#include "Looks.h"
#include "MainFormFixture.h"
#include "TestClass.h"

#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"

#include <QScreen>
#include <QStyle>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeView>

namespace {
const QByteArray TypicalReport =
    "<body><site><name>www.example.com</name>"
    "<row><val0>Today</val0><val1>54</val1><val2>21</val2><val3>6</val3><val4>27</val4></row>"
    "<row><val0>This Month</val0><val1>137254</val1><val2>54121</val2><val3>14506</val3>"
    "<val4>68627</val4></row></site></body>";
} // namespace

// The main window at the desktop's font sizes: no text cut on the Settings page or in the
// status bar, the report's headings and a typical site name in full. In English, and in the
// language of the CTest entries test_session.TestMainWindowFontScaling.de and .fr (German has the
// longest texts).
class TestMainWindowFontScaling : public FontScalingTest {
    Q_OBJECT

private Q_SLOTS:
    void mainWindow_data();
    void mainWindow();
};

void TestMainWindowFontScaling::mainWindow_data() {
    addFontSizeRows();
}

void TestMainWindowFontScaling::mainWindow() {
    useFontOfRow();
    MainFormFixture f;
    // A height saved by an earlier run is honoured at every font size.
    f.settings().WriteInteger(QStringLiteral("Layout"), QStringLiteral("mfh"), 760);
    TMainForm &window = f.create();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // ... as far as the screen has room for it.
    const int room = QGuiApplication::primaryScreen()->availableGeometry().height() -
                     window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    QCOMPARE(window.height(), qMax(window.minimumHeight(), qMin(760, room)));
    // The pages are looked at in that height, also where the test's screen is smaller.
    window.resize(window.width(), 760);
    QTRY_COMPARE(window.height(), 760);

    // The Settings page, with every status text panel 0 can show.
    QStringList clipped = ClippedControls::of(&window);
    auto *state = f.control<QLabel>("StatusPanel0");
    auto *activity = f.control<QLabel>("StatusPanel1");
    for (const char *source : {"Not Connected", "Logged In", "Logged Off"}) {
        const QString text = QCoreApplication::translate("TMainForm", source);
        if (QFontMetrics(state->font()).horizontalAdvance(text) > state->contentsRect().width())
            clipped << QStringLiteral("StatusPanel0 \"%1\"").arg(text);
    }
    for (const char *source :
         {"Downloading General Summary...", "Logging in...", "Logging out..."}) {
        const QString text = QCoreApplication::translate("TMainForm", source);
        if (QFontMetrics(activity->font()).horizontalAdvance(text) >
            activity->contentsRect().width())
            clipped << QStringLiteral("StatusPanel1 \"%1\"").arg(text);
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));

    // The report: every heading in full, the columns inside the view, a typical site name
    // inside the first column.
    f.logIn();
    window.LoginTimerTimer();
    f.respond(MainFormFixture::response("summary", "0", "S1", "1", {}, TypicalReport));
    QTreeView *tree = window.TreeViewForm().VST();
    QTRY_VERIFY(tree->isVisible());
    QHeaderView *header = tree->header();
    for (int column = 1; column < ReportTreeModel::ColumnCount; ++column) {
        const QString heading =
            window.TreeViewForm().model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                 qPrintable(heading));
    }
    QVERIFY2(header->length() <= tree->viewport()->width(),
             qPrintable(QStringLiteral("columns %1 wide in a view of %2")
                            .arg(header->length())
                            .arg(tree->viewport()->width())));
    const QModelIndex site = window.TreeViewForm().firstSite();
    QFont bold = tree->font();
    bold.setBold(true);
    // The stamp as the status bar shows it, in the user's language.
    QVERIFY2(QFontMetrics(activity->font()).horizontalAdvance(activity->text()) <=
                 activity->contentsRect().width(),
             qPrintable(activity->text()));
    const int nameWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("www.example.com"));
    QVERIFY2(nameWidth + 8 <= tree->visualRect(site).width(),
             qPrintable(QStringLiteral("name %1 wide, column %2")
                            .arg(nameWidth)
                            .arg(tree->visualRect(site).width())));
    clipped = ClippedControls::of(&window);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

VANTIRO_TEST_CLASS(TestMainWindowFontScaling)

#include "TestMainWindowFontScaling.moc"
