#include "SettingsTests.h"

#include "settings/KeychainCredentialStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The desktop keyring behind the credential store.
class TestKeychainCredentialStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyringMissingIsUnavailable();
};

void TestKeychainCredentialStore::keyringMissingIsUnavailable() {
    // A session bus address that leads nowhere: no keyring service can answer.
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const ScopedEnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS",
                                        "unix:path=" +
                                            QFile::encodeName(folder.filePath("no-bus-here")));
    KeychainCredentialStore store;
    QString password = QStringLiteral("untouched");
    QCOMPARE(store.readPassword("demo", password), CredentialStore::Result::Unavailable);
    QCOMPARE(password, QStringLiteral("untouched"));
    QCOMPARE(store.writePassword("demo", "secret"), false);
    QCOMPARE(store.forgetPassword("demo"), false);
}

int runTestKeychainCredentialStore(int argc, char **argv) {
    TestKeychainCredentialStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestKeychainCredentialStore.moc"
