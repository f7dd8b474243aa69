#include "TestClass.h"

#include "MainFormFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace {
const QString NoKeyring =
    QStringLiteral("Your password could not be saved because no keyring is available on this "
                   "desktop. You will need to enter it at the next start.");
const QString Cancelled =
    QStringLiteral("Your password was not saved: the keyring's request was cancelled. You will "
                   "need to enter it at the next start.");
} // namespace

// The saved password on its way from an older settings file, which still holds it, into the
// keyring: it leaves the file only once the keyring has taken it, and the box says why it
// could not be saved.
class TestSavedPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void olderFilesPasswordMovesToTheKeyring_data();
    void olderFilesPasswordMovesToTheKeyring();
};

void TestSavedPassword::olderFilesPasswordMovesToTheKeyring_data() {
    QTest::addColumn<bool>("keyring");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("fileAfter");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("the keyring takes it") << true << false << true << "" << QStringList();
    QTest::newRow("no keyring") << false << false << true << "pw" << QStringList{NoKeyring};
    QTest::newRow("the prompt cancelled") << true << true << true << "pw" << QStringList{Cancelled};
    QTest::newRow("not to be saved") << true << false << false << "" << QStringList();
}

void TestSavedPassword::olderFilesPasswordMovesToTheKeyring() {
    QFETCH(bool, keyring);
    QFETCH(bool, cancel);
    QFETCH(bool, save);
    QFETCH(QString, fileAfter);
    QFETCH(QStringList, boxes);
    MainFormFixture f;
    f.credentials.available = keyring;
    f.credentials.cancelWrites = cancel;
    IniSettings older = f.settings();
    older.WriteString(QStringLiteral("Account"), QStringLiteral("Username"), "demo");
    older.WriteString(QStringLiteral("Account"), QStringLiteral("Password"), "pw");
    older.WriteBool(QStringLiteral("Settings"), QStringLiteral("autologin"), false);
    f.create();
    QTRY_COMPARE(f.control<QLineEdit>("TxtPassword")->text(), QStringLiteral("pw"));
    f.control<QCheckBox>("ChkSavePassword")->setChecked(save);

    f.logIn();

    QTRY_COMPARE(f.credentials.answered, 2); // the start's read, then the login's write
    QCOMPARE(f.credentials.outstanding, 0);
    QCOMPARE(f.settings().ReadString("Account", "Password", "?"), fileAfter);
    QCOMPARE(f.credentials.passwords.value("demo"), keyring && !cancel && save ? "pw" : "");
    QCOMPARE(f.dialogs.texts(), boxes);
    // The next start logs in by itself wherever the password is still kept.
    f.window.reset();
    f.settings().WriteBool(QStringLiteral("Settings"), QStringLiteral("autologin"), true);
    const qsizetype sent = f.http.requests.size();
    f.create();
    QTRY_COMPARE(f.credentials.outstanding, 0);
    QCOMPARE(f.http.requests.size() > sent, save);
}

VANTIRO_TEST_CLASS(TestSavedPassword)

#include "TestSavedPassword.moc"
