#include "ClippedControls.h"
#include "Looks.h"
#include "TestLanguage.h"

#include "history/TrendChartWindow.h"
#include "shell/ProgramTranslations.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The trend chart window at the desktop's font sizes: no text cut, with every span and with
// the message that the history cannot be read. In English, and in the language of the CTest
// entries test_history.TestTrendChartFontScaling.de and .fr (German has the longest texts).
class TestTrendChartFontScaling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void window_data();
    void window();

private:
    QFont m_originalFont;
    ProgramTranslations m_translations;
};

void TestTrendChartFontScaling::initTestCase() {
    m_originalFont = QApplication::font();
    QCOMPARE(m_translations.install(QLocale::system().uiLanguages()), expectedTestLanguage());
}

void TestTrendChartFontScaling::cleanup() {
    QApplication::setFont(m_originalFont);
}

void TestTrendChartFontScaling::window_data() {
    addFontSizeRows();
}

void TestTrendChartFontScaling::window() {
    QFETCH(qreal, points);
    QApplication::setFont(fontOfSize(points));
    QTemporaryDir folder;
    TrendChartWindow chart(folder.filePath(QStringLiteral("history.sqlite")));
    chart.showSeries(QStringLiteral("demo"),
                     {QStringLiteral("www.example.com"), QStringLiteral("This Month")}, 1800000000);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    for (const auto span : {TrendSeries::Span::Day, TrendSeries::Span::Week,
                            TrendSeries::Span::Month, TrendSeries::Span::Year}) {
        chart.setSpan(span);
        const QStringList clipped = ClippedControls::of(&chart);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }

    // A history that cannot be read: a folder where the file should be.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("locked.sqlite")));
    TrendChartWindow failing(folder.filePath(QStringLiteral("locked.sqlite")));
    failing.showSeries(QStringLiteral("demo"),
                       {QStringLiteral("www.example.com"), QStringLiteral("Today")}, 1800000000);
    failing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&failing));
    QVERIFY(!failing.messageText().isEmpty());
    const QStringList clipped = ClippedControls::of(&failing);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

int runTestTrendChartFontScaling(int argc, char **argv) {
    TestTrendChartFontScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestTrendChartFontScaling.moc"
