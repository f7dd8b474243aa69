/*
 * Runs one list of user languages per data row through ProgramTranslations::install() and checks
 * the code it returns, then looks up one program text and one Qt text through
 * QCoreApplication::translate. Those lookups are application-wide, so each row ends the object's
 * life and looks both texts up again.
 */
#include "TestClass.h"

#include "shell/ProgramTranslations.h"

#include <QCoreApplication>
#include <QTest>

// Which translation the user's languages choose, and that it reaches the program's texts and
// Qt's own, and leaves again with the object.
class TestProgramTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shippedLanguages();
    void firstLanguageTheProgramSpeaks_data();
    void firstLanguageTheProgramSpeaks();
};

// The order counts as well as the content, and "en" is not in the list although install() can
// return it.
void TestProgramTranslations::shippedLanguages() {
    QCOMPARE(ProgramTranslations::shippedLanguages(), QStringList({"de", "fr"}));
}

void TestProgramTranslations::firstLanguageTheProgramSpeaks_data() {
    QTest::addColumn<QStringList>("languages"); // as QLocale::uiLanguages gives them
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("hide");   // the tray's "Hide"
    QTest::addColumn<QString>("cancel"); // Qt's own "Cancel" button

    QTest::newRow("German") << QStringList{"de-DE", "de"} << "de"
                            << "Ausblenden"
                            << "Abbrechen";
    // No plain "de" follows here, so "de-AT" has to match by its language part alone.
    QTest::newRow("Austrian German") << QStringList{"de-AT"} << "de"
                                     << "Ausblenden"
                                     << "Abbrechen";
    QTest::newRow("Canadian French") << QStringList{"fr-CA", "fr"} << "fr"
                                     << "Masquer"
                                     << "Annuler";
    QTest::newRow("a language without translation is passed over")
        << QStringList{"es-ES", "es", "fr"} << "fr"
        << "Masquer"
        << "Annuler";
    // English ends the search although no translation is shipped for it: "de" comes later and must
    // not win.
    QTest::newRow("English first") << QStringList{"en-GB", "de"} << "en"
                                   << "Hide"
                                   << "Cancel";
    QTest::newRow("C") << QStringList{"C"} << "en"
                       << "Hide"
                       << "Cancel";
    QTest::newRow("none known") << QStringList{"es", "it"} << "en"
                                << "Hide"
                                << "Cancel";
    QTest::newRow("nothing") << QStringList() << "en"
                             << "Hide"
                             << "Cancel";
}

void TestProgramTranslations::firstLanguageTheProgramSpeaks() {
    QFETCH(QStringList, languages);
    QFETCH(QString, chosen);
    QFETCH(QString, hide);
    QFETCH(QString, cancel);
    {
        // The inner block sets the lifetime: a failing QCOMPARE returns early, yet the destructor
        // still runs before the next row.
        ProgramTranslations translations;
        QCOMPARE(translations.install(languages), chosen);
        QCOMPARE(QCoreApplication::translate("TrayIcon", "Hide"), hide);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    }
    // Without a matching translator, translate() returns the source text, so only the German and
    // French rows can show a translation left behind.
    QCOMPARE(QCoreApplication::translate("TrayIcon", "Hide"), QStringLiteral("Hide"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

VANTIRO_TEST_CLASS(TestProgramTranslations)

#include "TestProgramTranslations.moc"
