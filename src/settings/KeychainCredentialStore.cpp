#include "settings/KeychainCredentialStore.h"

#include "core/ProductName.h"
#include "settings/SettingsLog.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

const QString ServiceName = productName();

// Starts job and waits in a local event loop until the keyring has answered.
QKeychain::Error runJob(QKeychain::Job &job) {
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        qCDebug(lcSettings) << "keyring error" << job.error() << job.errorString();
    return job.error();
}

} // namespace

CredentialStore::Result KeychainCredentialStore::readPassword(const QString &account,
                                                              QString &password) {
    QKeychain::ReadPasswordJob job(ServiceName);
    job.setKey(account);
    switch (runJob(job)) {
    case QKeychain::NoError:
        password = job.textData();
        return Result::Found;
    case QKeychain::EntryNotFound:
        return Result::NotFound;
    default:
        return Result::Unavailable;
    }
}

bool KeychainCredentialStore::writePassword(const QString &account, const QString &password) {
    QKeychain::WritePasswordJob job(ServiceName);
    job.setKey(account);
    job.setTextData(password);
    return runJob(job) == QKeychain::NoError;
}

bool KeychainCredentialStore::forgetPassword(const QString &account) {
    QKeychain::DeletePasswordJob job(ServiceName);
    job.setKey(account);
    const QKeychain::Error error = runJob(job);
    // Nothing saved is as good as forgotten.
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
