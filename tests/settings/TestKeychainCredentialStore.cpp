/*
 * Drives KeychainCredentialStore with a session bus address at which nothing listens. Requests
 * return at once and their answers come later through the event loop, so the tests register
 * whenSettled() after asking and then wait for it. An answer is tied to a receiver object and is
 * dropped when that object is gone.
 */
#include "SettingsTests.h"
#include "TestClass.h"

#include "settings/KeychainCredentialStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The desktop keyring behind the credential store, where no keyring answers. The store with a
// real keyring runs end to end (e2e_keyring).
class TestKeychainCredentialStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void keyringMissingIsUnavailable();
    void answersGoOnlyToLivingReceivers();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    // Declared after m_folder and so destroyed before it.
    std::unique_ptr<ScopedVariable> m_bus;
};

void TestKeychainCredentialStore::init() {
    // A session bus address that leads nowhere: no keyring service can answer.
    m_bus.reset();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Assigning alone would build the new object before destroying the old one, which is why m_bus
    // is reset first.
    m_bus = std::make_unique<ScopedVariable>(
        "DBUS_SESSION_BUS_ADDRESS",
        "unix:path=" + QFile::encodeName(m_folder->filePath("no-bus-here")));
}

void TestKeychainCredentialStore::keyringMissingIsUnavailable() {
    KeychainCredentialStore store;
    QObject receiver;
    QList<CredentialStore::Result> reads;
    QList<bool> writes;
    QList<bool> forgets;

    store.readPassword("demo", &receiver,
                       [&reads](CredentialStore::Result result, const QString &password) {
                           // A failure here leaves only the lambda. reads then stays empty, and
                           // the comparison after the wait fails too.
                           QVERIFY(password.isEmpty());
                           reads << result;
                       });
    store.writePassword("demo", "secret", &receiver, [&writes](CredentialStore::Write saved) {
        writes << (saved == CredentialStore::Write::Done);
    });
    store.forgetPassword("demo", &receiver, [&forgets](CredentialStore::Write done) {
        forgets << (done == CredentialStore::Write::Done);
    });
    int settled = 0;
    // True means that requests are outstanding and the callback will come.
    QVERIFY(store.whenSettled([&settled] { ++settled; }));
    QVERIFY2(reads.isEmpty() && writes.isEmpty() && forgets.isEmpty(),
             "no answer inside the call that asks");

    QTRY_COMPARE(settled, 1);
    // No further wait is needed: all three answers must be in before the callback runs.
    QCOMPARE(reads, QList<CredentialStore::Result>{CredentialStore::Result::Unavailable});
    QCOMPARE(writes, QList<bool>{false});
    QCOMPARE(forgets, QList<bool>{false});
    QVERIFY2(!store.whenSettled([] {}), "nothing outstanding any more");
}

void TestKeychainCredentialStore::answersGoOnlyToLivingReceivers() {
    KeychainCredentialStore store;
    auto receiver = std::make_unique<QObject>();
    bool answered = false;
    store.writePassword("demo", "secret", receiver.get(),
                        [&answered](CredentialStore::Write) { answered = true; });
    // The receiver goes before the event loop has had a turn, so the answer is still to come.
    receiver.reset();
    bool settled = false;
    QVERIFY(store.whenSettled([&settled] { settled = true; }));

    QTRY_VERIFY(settled);
    // Checked only after settling, when a late answer can no longer be mistaken for a dropped one.
    QVERIFY(!answered);
}

VANTIRO_TEST_CLASS(TestKeychainCredentialStore)

#include "TestKeychainCredentialStore.moc"
