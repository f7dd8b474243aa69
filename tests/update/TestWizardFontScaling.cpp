#include "ClippedControls.h"
#include "FontScalingTest.h"
#include "Looks.h"
#include "TestClass.h"

#include "update/UpdateWizard.h"

#include <QTest>

// The update wizard at the desktop's font sizes, on its download page with the longest figures
// and on its completion page: no text cut. In English, and in the language of the CTest entries
// test_update.TestWizardFontScaling.de and .fr (German has the longest texts).
class TestWizardFontScaling : public FontScalingTest {
    Q_OBJECT

private Q_SLOTS:
    void pages_data();
    void pages();
};

void TestWizardFontScaling::pages_data() {
    addFontSizeRows();
}

void TestWizardFontScaling::pages() {
    useFontOfRow();
    UpdateWizard wizard(QStringLiteral("Vantiro Viewer"));
    wizard.startFile(12, 12);
    // 250 MB at 10 kB/s: the widest figures and a time left of hours.
    wizard.showProgress(250 * 1024 * 1024, 1024 * 1024, 100 * 1000);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    VERIFY_NOTHING_CLIPPED(&wizard);

    wizard.showCompleted();
    VERIFY_NOTHING_CLIPPED(&wizard);
}

VANTIRO_TEST_CLASS(TestWizardFontScaling)

#include "TestWizardFontScaling.moc"
