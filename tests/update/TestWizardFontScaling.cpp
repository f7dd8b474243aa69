#include "ClippedControls.h"
#include "Looks.h"
#include "TestClass.h"
#include "TestLanguage.h"

#include "shell/ProgramTranslations.h"
#include "update/UpdateWizard.h"

#include <QApplication>
#include <QTest>

// The update wizard at the desktop's font sizes, on its download page with the longest figures
// and on its completion page: no text cut. In English, and in the language of the CTest entries
// test_update.TestWizardFontScaling.de and .fr (German has the longest texts).
class TestWizardFontScaling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void pages_data();
    void pages();

private:
    QFont m_originalFont;
    ProgramTranslations m_translations;
};

void TestWizardFontScaling::initTestCase() {
    m_originalFont = QApplication::font();
    QCOMPARE(m_translations.install(QLocale::system().uiLanguages()), expectedTestLanguage());
}

void TestWizardFontScaling::cleanup() {
    QApplication::setFont(m_originalFont);
}

void TestWizardFontScaling::pages_data() {
    addFontSizeRows();
}

void TestWizardFontScaling::pages() {
    QFETCH(qreal, points);
    QApplication::setFont(fontOfSize(points));
    UpdateWizard wizard(QStringLiteral("Vantiro Viewer"));
    wizard.startFile(12, 12);
    // 250 MB at 10 kB/s: the widest figures and a time left of hours.
    wizard.showProgress(250 * 1024 * 1024, 1024 * 1024, 100 * 1000);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    QStringList clipped = ClippedControls::of(&wizard);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));

    wizard.showCompleted();
    clipped = ClippedControls::of(&wizard);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

VANTIRO_TEST_CLASS(TestWizardFontScaling)

#include "TestWizardFontScaling.moc"
