/*
 * Checks the program's texts in the language a test entry runs with. initTestCase() installs the
 * translations once, before any window is made, and confirms that they are those of
 * expectedTestLanguage(). The tests then build a fresh main window each, or a real message box,
 * and compare what it shows with English, German or French texts written out here. windowTexts()
 * picks its text through expected(), the other tests choose a list themselves. One test looks at
 * the Alt letters instead of the words, since a translation can make two of them clash.
 */
#include "MainFormFixture.h"
#include "TestClass.h"
#include "TestLanguage.h"

#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "shell/MessageBoxDialogs.h"
#include "shell/ProgramTranslations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// The text a control of the window shows: a button's, a label's, a menu's title, an action's,
// a tab's (by its page's name).
QString shownText(QWidget *window, const QString &name) {
    // A tab's text belongs to the tab widget, not to the page. Qt puts the pages into a stacked
    // widget inside the tab widget, so the tab widget is the page's grandparent.
    if (auto *page = window->findChild<QWidget *>(name); page && name.startsWith(u"Tab")) {
        auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget());
        return tabs ? tabs->tabText(tabs->indexOf(page)) : QString();
    }
    // findChild() filters by type as well as name, so the kinds of control are tried in turn, each
    // with its own way to give its text.
    if (auto *button = window->findChild<QAbstractButton *>(name))
        return button->text();
    if (auto *label = window->findChild<QLabel *>(name))
        return label->text();
    if (auto *menu = window->findChild<QMenu *>(name))
        return menu->title();
    if (auto *action = window->findChild<QAction *>(name))
        return action->text();
    // Returned in place of a text so that the failed comparison names the control that was not
    // found.
    return QStringLiteral("<no control %1>").arg(name);
}

// The tray's menu, a window of its own.
QStringList trayMenuTexts() {
    // The menu can't be reached as a child of the main window, so it is looked for among all
    // top-level widgets by its object name. Without such a menu the result is an empty list, which
    // no expected list equals.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() != QLatin1String("TrayMenu"))
            continue;
        QStringList texts;
        for (QAction *action : widget->actions())
            if (!action->isSeparator() && action->isVisible())
                texts << action->text();
        return texts;
    }
    return {};
}

} // namespace

// The program in the user's language: the real main window, its tray menu, the report's
// headings and the boxes, in English (the entry test_session.TestWindowLanguage, exactly the
// program's own texts) and with the user's language set to German and French
// (test_session.TestWindowLanguage.de and .fr), where Qt's own buttons follow too.
class TestWindowLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void windowTexts_data();
    void windowTexts();
    void trayMenu();
    void mnemonicsDoNotClash();
    void reportHeadings();
    void programBox();
    void standardButtons();

private:
    // The row's text for the language under test.
    static QString expected();
    // A member and not a local of initTestCase(), so that it lives through all the tests that
    // follow.
    ProgramTranslations m_translations;
};

// Runs before the first test function. A language that does not match what the entry expects stops
// here, as QtTest skips the test functions when initTestCase() fails.
void TestWindowLanguage::initTestCase() {
    QCOMPARE(m_translations.install(QLocale::system().uiLanguages()), expectedTestLanguage());
}

// QFETCH declares a variable named like its column and reads the current table row, so this works
// only while a test with the columns en, de and fr is running. Each language fetches its own
// column in its own block.
QString TestWindowLanguage::expected() {
    const QString language = expectedTestLanguage();
    if (language == QLatin1String("de")) {
        QFETCH(QString, de);
        return de;
    }
    if (language == QLatin1String("fr")) {
        QFETCH(QString, fr);
        return fr;
    }
    QFETCH(QString, en);
    return en;
}

// Each row names a control by its object name and gives its text in the three languages, mnemonics
// included. The plain literals are read as UTF-8, which the accented letters need. Texts have to
// match character for character.
void TestWindowLanguage::windowTexts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("fr");
    // French sets a no-break space before a colon. It is made from its code because it would look
    // like an ordinary space in the source.
    const QChar nbsp(0x00A0);
    QTest::newRow("menu File") << "File1"
                               << "&File"
                               << "&Datei"
                               << "&Fichier";
    QTest::newRow("menu Help") << "Help1"
                               << "&Help"
                               << "&Hilfe"
                               << "&Aide";
    // French marks the h, not the A, because "&Aide" on the same menu bar already has Alt+A.
    // mnemonicsDoNotClash() would report the pair.
    QTest::newRow("menu View") << "View1"
                               << "&View"
                               << "&Ansicht"
                               << "Affic&hage";
    // The menu's item has a mnemonic, whereas the tool bar's button for the same command, further
    // down, has none.
    QTest::newRow("menu Refresh") << "Refresh1"
                                  << "&Refresh"
                                  << "&Aktualisieren"
                                  << "&Actualiser";
    QTest::newRow("menu Exit") << "Exit1"
                               << "E&xit"
                               << "&Beenden"
                               << "&Quitter";
    QTest::newRow("menu updates") << "Update1"
                                  << "Check for Software &Updates..."
                                  << "Nach Software&aktualisierungen suchen..."
                                  << "Rechercher des mises à &jour...";
    QTest::newRow("tool bar Refresh") << "BtnRefresh"
                                      << "Refresh"
                                      << "Aktualisieren"
                                      << "Actualiser";
    QTest::newRow("tool bar Logout") << "BtnLogout"
                                     << "Logout"
                                     << "Abmelden"
                                     << "Déconnexion";
    // The space at the end is part of the text in all three languages; a translation without it
    // fails.
    QTest::newRow("Settings tab") << "TabConfigure"
                                  << "Settings "
                                  << "Einstellungen "
                                  << "Paramètres ";
    // The French text has a typographic apostrophe and the no-break space, so it is put together
    // from parts.
    QTest::newRow("user name") << "Label1"
                               << "&Username:"
                               << "&Benutzername:"
                               << QStringLiteral("Nom d’&utilisateur") + nbsp + u':';
    QTest::newRow("Login") << "BtnLogin"
                           << "Login"
                           << "Anmelden"
                           << "Connexion";
    // The r marked in English may also be that of "&Refresh" in a menu, as the items of a menu are
    // compared only with each other.
    QTest::newRow("auto refresh") << "ChkAutoRefresh"
                                  << "Auto &refresh every 10 minutes"
                                  << "Alle 10 Minuten automatisch a&ktualisieren"
                                  << "Actualiser automatiquement toutes les 10 m&inutes";
    QTest::newRow("Save") << "BtnSavePreferences"
                          << "Save"
                          << "Speichern"
                          << "Enregistrer";
    // A new window has not tried to connect yet, so this is the text of the first state.
    QTest::newRow("status") << "StatusPanel0"
                            << "Not Connected"
                            << "Nicht verbunden"
                            << "Non connecté";
}

// The window is made anew for each row, so no row depends on what another did to it.
void TestWindowLanguage::windowTexts() {
    QFETCH(QString, control);
    MainFormFixture f;
    TMainForm &window = f.create();
    QCOMPARE(shownText(&window, control), expected());
}

void TestWindowLanguage::trayMenu() {
    MainFormFixture f;
    // The returned window is not needed: creating it also creates the tray's menu, which
    // trayMenuTexts() finds through the application.
    f.create();
    const QString language = expectedTestLanguage();
    // The first entry is the status line. For the same new window it says "Logged off" where the
    // status bar says "Not Connected", so the two are translated separately.
    const QStringList english{"Logged off",
                              "Refresh",
                              "Online Support...",
                              "User Forum...",
                              "Update Software...",
                              "Restore",
                              "Hide",
                              "Exit"};
    const QStringList german{"Abgemeldet",
                             "Aktualisieren",
                             "Online-Support...",
                             "Benutzerforum...",
                             "Software aktualisieren...",
                             "Wiederherstellen",
                             "Ausblenden",
                             "Beenden"};
    const QStringList french{"Déconnecté",
                             "Actualiser",
                             "Assistance en ligne...",
                             "Forum des utilisateurs...",
                             "Mettre à jour le logiciel...",
                             "Restaurer",
                             "Masquer",
                             "Quitter"};
    // Lists are compared with their order, so an item that is moved fails as well as one that is
    // not translated.
    QCOMPARE(trayMenuTexts(), language == QLatin1String("de")   ? german
                              : language == QLatin1String("fr") ? french
                                                                : english);
}

// The letter a text marks with "&" for Alt, lower case; none for "&&" or no mark.
QChar mnemonicOf(const QString &text) {
    // Doubled ampersands go first, since they stand for a literal "&". "Save && E&xit" becomes
    // "Save  E&xit", whose mark gives x; without this step the first "&" would be taken for the
    // mark. The copy is needed because replace() changes the string it is called on.
    const QString marked = QString(text).replace(QStringLiteral("&&"), QString());
    const qsizetype at = marked.indexOf(u'&');
    // An "&" at the very end marks nothing and gives the null character, which the caller takes as
    // no mnemonic.
    return at >= 0 && at + 1 < marked.size() ? marked.at(at + 1).toLower() : QChar();
}

// Every group, check box and field of the Settings page and every menu of the bar has a
// mnemonic, and none of them clash, nor the items of one menu among themselves: in English and
// in the language of the entry.
void TestWindowLanguage::mnemonicsDoNotClash() {
    MainFormFixture f;
    TMainForm &window = f.create();
    // Letters that work with Alt from the window itself: the menus of the bar and the Settings
    // page's groups, check boxes and fields share this one map, from letter to the names that use
    // it.
    QMap<QChar, QStringList> windowScope;
    // A failing QVERIFY2 in here leaves the lambda and not the test, so the remaining controls are
    // still gathered and a single run can report several of them.
    auto take = [](QMap<QChar, QStringList> &scope, const QString &name, const QString &text) {
        const QChar letter = mnemonicOf(text);
        QVERIFY2(!letter.isNull(), qPrintable(name + QStringLiteral(" has no mnemonic: ") + text));
        scope[letter] << name;
    };
    // Direct children only, which keeps submenus out: their letters do not compete on the menu
    // bar.
    for (QMenu *menu : window.menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
        take(windowScope, menu->objectName(), menu->title());
        // A fresh map for each menu, since the letters of its items count only while that menu is
        // open. The same letter in two menus is no clash.
        QMap<QChar, QStringList> menuScope;
        for (QAction *item : menu->actions())
            if (!item->isSeparator())
                take(menuScope, item->objectName(), item->text());
        // More than one name under a letter is a clash, and the message lists the names that share
        // it.
        for (auto it = menuScope.cbegin(); it != menuScope.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.value().join(u' ')));
    }
    auto *page = f.control<QWidget>("ConfigureContent");
    for (QGroupBox *group : page->findChildren<QGroupBox *>())
        take(windowScope, group->objectName(), group->title());
    for (QCheckBox *box : page->findChildren<QCheckBox *>())
        take(windowScope, box->objectName(), box->text());
    // A label passes its mnemonic on to its buddy, the field beside it. Labels without one are
    // plain text and need no letter.
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->buddy())
            take(windowScope, label->objectName(), label->text());
    // Checked after everything has been gathered, so a menu and a check box with the same letter
    // are found too.
    for (auto it = windowScope.cbegin(); it != windowScope.cend(); ++it)
        QVERIFY2(it.value().size() == 1,
                 qPrintable(QStringLiteral("Alt+%1: ").arg(it.key()) + it.value().join(u' ')));
}

void TestWindowLanguage::reportHeadings() {
    MainFormFixture f;
    TMainForm &window = f.create();
    f.logIn();
    // Called directly in place of waiting for the timer, so that the answer below meets a report
    // request.
    window.LoginTimerTimer();
    f.respond(MainFormFixture::response(
        "summary", "0", "S1", "1", {},
        "<body><site><name>www.example.com</name><row><val0>Today</val0><val1>137254</val1>"
        "<val2>2</val2><val3>3</val3><val4>4</val4></row></site></body>"));
    // The model is asked for after the answer has arrived, because the report page is made by the
    // first report.
    const ReportTreeModel *model = window.TreeViewForm().model();
    QStringList headings;
    // Column 0 is left out, so the five headings wanted below are those of columns 1 to 5. A
    // further column in the view needs a further heading in each list.
    for (int column = 1; column < ReportTreeModel::ViewColumnCount; ++column)
        headings << model->headerData(column, Qt::Horizontal).toString();
    const QString language = expectedTestLanguage();
    QStringList wanted{"Page Views", "Unique Visitors", "Return Visitors", "Total Visitors",
                       "Trend"};
    if (language == QLatin1String("de"))
        wanted = QStringList{"Seitenaufrufe", "Eindeutige Besucher", "Stammbesucher",
                             "Alle Besucher", "Trend"};
    if (language == QLatin1String("fr"))
        wanted = QStringList{"Pages vues", "Visiteurs uniques", "Visiteurs fidèles",
                             "Total visiteurs", "Tendance"};
    QCOMPARE(headings, wanted);
    // The status bar's stamp follows the language; its time stays the locale's.
    const QString generated = language == QLatin1String("de")   ? QStringLiteral("Erstellt: ")
                              : language == QLatin1String("fr") ? QStringLiteral("Généré le ")
                                                                : QStringLiteral("Generated: ");
    // Only the beginning is compared, since the time after it differs from run to run.
    QVERIFY2(f.statusPanel(1).startsWith(generated), qPrintable(f.statusPanel(1)));
}

// The fixture records the box instead of opening it, so the click returns without anyone having to
// answer. The whole list is compared, which also shows that there was exactly one box.
void TestWindowLanguage::programBox() {
    MainFormFixture f;
    TMainForm &window = f.create();
    window.findChild<QPushButton *>(QStringLiteral("BtnSavePreferences"))->click();
    const QString language = expectedTestLanguage();
    QCOMPARE(f.dialogs.texts(),
             QStringList{language == QLatin1String("de")   ? "Optionen gespeichert."
                         : language == QLatin1String("fr") ? "Préférences enregistrées."
                                                           : "Preferences Saved."});
}

// question() does not return until the box is answered, so a timer started beforehand has to find
// the box, note its texts and press No from within the box's own event loop.
void TestWindowLanguage::standardButtons() {
    // A real box with Qt's own buttons: their texts come from Qt's translation.
    QStringList buttons;
    QString caption;
    auto *poll = new QTimer(this);
    poll->setInterval(5);
    // The lambda writes to locals by reference. That holds because they outlive the call to
    // question(), during which it runs.
    connect(poll, &QTimer::timeout, this, [&] {
        // No modal widget is there on the first ticks, or it is not visible yet; such a tick does
        // nothing and the next one looks again.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the click, so that no later tick reads the closing box a second time and
        // doubles the list of buttons.
        poll->stop();
        caption = box->windowTitle();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        box->button(QMessageBox::No)->click();
    });
    poll->start();
    MessageBoxDialogs dialogs(nullptr);
    // Doubles as a check of the answer: No has to come back as false.
    QVERIFY(!dialogs.question(QStringLiteral("Caption"), QStringLiteral("Text")));
    poll->deleteLater();
    // The order of Yes and No depends on the platform's style, so the texts are sorted. The lists
    // wanted below are therefore written in sorted order, "&Ja" before "&Nein".
    buttons.sort();
    const QString language = expectedTestLanguage();
    QStringList wanted{"&No", "&Yes"};
    if (language == QLatin1String("de"))
        wanted = QStringList{"&Ja", "&Nein"};
    if (language == QLatin1String("fr"))
        wanted = QStringList{"&Non", "&Oui"};
    QCOMPARE(buttons, wanted);
    // The caption is the program's own; the warning box's is translated.
    QCOMPARE(caption, QStringLiteral("Caption"));
    // The translation is looked up directly in the context of MessageBoxDialogs, without opening a
    // warning box.
    QCOMPARE(MessageBoxDialogs::tr("Warning"),
             language == QLatin1String("de")   ? QStringLiteral("Warnung")
             : language == QLatin1String("fr") ? QStringLiteral("Avertissement")
                                               : QStringLiteral("Warning"));
}

VANTIRO_TEST_CLASS(TestWindowLanguage)

#include "TestWindowLanguage.moc"
