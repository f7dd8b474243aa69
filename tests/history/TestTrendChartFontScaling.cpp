#include "ClippedControls.h"
#include "FontScalingTest.h"
#include "Looks.h"
#include "TestClass.h"

#include "history/TrendChartWindow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The trend chart window at the desktop's font sizes: no text cut, with every span and with
// the message that the history cannot be read. In English, and in the language of the CTest
// entries test_history.TestTrendChartFontScaling.de and .fr (German has the longest texts).
class TestTrendChartFontScaling : public FontScalingTest {
    Q_OBJECT

private Q_SLOTS:
    void window_data();
    void window();
};

void TestTrendChartFontScaling::window_data() {
    addFontSizeRows();
}

void TestTrendChartFontScaling::window() {
    useFontOfRow();
    QTemporaryDir folder;
    TrendChartWindow chart(folder.filePath(QStringLiteral("history.sqlite")));
    chart.showSeries(QStringLiteral("demo"),
                     {QStringLiteral("www.example.com"), QStringLiteral("This Month")}, 1800000000);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    for (const auto span : {TrendSeries::Span::Day, TrendSeries::Span::Week,
                            TrendSeries::Span::Month, TrendSeries::Span::Year}) {
        chart.setSpan(span);
        VERIFY_NOTHING_CLIPPED(&chart);
    }

    // A history that cannot be read: a folder where the file should be.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("locked.sqlite")));
    TrendChartWindow failing(folder.filePath(QStringLiteral("locked.sqlite")));
    failing.showSeries(QStringLiteral("demo"),
                       {QStringLiteral("www.example.com"), QStringLiteral("Today")}, 1800000000);
    failing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&failing));
    QVERIFY(!failing.messageText().isEmpty());
    VERIFY_NOTHING_CLIPPED(&failing);
}

VANTIRO_TEST_CLASS(TestTrendChartFontScaling)

#include "TestTrendChartFontScaling.moc"
