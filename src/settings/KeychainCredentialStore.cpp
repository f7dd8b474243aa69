#include "settings/KeychainCredentialStore.h"

#include "core/ProductName.h"
#include "settings/SettingsLog.h"

#include <QPointer>

#include <qt6keychain/keychain.h>

#include <utility>

namespace {

// Logs what the keyring said when it is more than "found" or "not found".
QKeychain::Error errorOf(const QKeychain::Job &job) {
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        qCDebug(lcSettings) << "keyring error" << job.error() << job.errorString();
    return job.error();
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore() = default;

KeychainCredentialStore::~KeychainCredentialStore() = default;

void KeychainCredentialStore::readPassword(const QString &account, QObject *receiver,
                                           ReadAnswer answer) {
    auto *job = new QKeychain::ReadPasswordJob(productName(), &m_jobs);
    job->setKey(account);
    // The closure may use the raw job pointer because start() turns automatic deletion off and
    // deletes the job only after the closure has run.
    start(job, receiver, [job, answer = std::move(answer)] {
        const QKeychain::Error error = errorOf(*job);
        if (!answer)
            return;
        switch (error) {
        case QKeychain::NoError:
            answer(Result::Found, job->textData());
            break;
        case QKeychain::EntryNotFound:
            answer(Result::NotFound, QString());
            break;
        default:
            answer(Result::Unavailable, QString());
        }
    });
}

namespace {
CredentialStore::Write writeOutcome(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return CredentialStore::Write::Done;
    case QKeychain::AccessDeniedByUser:
        return CredentialStore::Write::Cancelled;
    default:
        return CredentialStore::Write::Unavailable;
    }
}
} // namespace

void KeychainCredentialStore::writePassword(const QString &account, const QString &password,
                                            QObject *receiver, WriteAnswer answer) {
    auto *job = new QKeychain::WritePasswordJob(productName(), &m_jobs);
    job->setKey(account);
    job->setTextData(password);
    start(job, receiver, [job, answer = std::move(answer)] {
        if (answer)
            answer(writeOutcome(errorOf(*job)));
    });
}

void KeychainCredentialStore::forgetPassword(const QString &account, QObject *receiver,
                                             WriteAnswer answer) {
    auto *job = new QKeychain::DeletePasswordJob(productName(), &m_jobs);
    job->setKey(account);
    start(job, receiver, [job, answer = std::move(answer)] {
        const QKeychain::Error error = errorOf(*job);
        if (answer)
            answer(writeOutcome(error == QKeychain::EntryNotFound ? QKeychain::NoError : error));
    });
}

bool KeychainCredentialStore::whenSettled(std::function<void()> done) {
    // With no job outstanding, done is dropped without being called, so the caller has to go on by
    // itself when this returns false.
    if (m_outstanding == 0)
        return false;
    m_settled = std::move(done);
    return true;
}

void KeychainCredentialStore::start(QKeychain::Job *job, QObject *receiver,
                                    std::function<void()> answer) {
    ++m_outstanding;
    job->setAutoDelete(false);
    // Queued: the answer never comes inside the call that asked, whatever the backend does.
    QObject::connect(
        job, &QKeychain::Job::finished, &m_jobs,
        [this, job, receiver = QPointer<QObject>(receiver), answer = std::move(answer)] {
            // Only the answer depends on the receiver still existing; the job is deleted and
            // counted down either way, or the count would never reach zero.
            if (receiver)
                answer();
            job->deleteLater();
            jobFinished();
        },
        Qt::QueuedConnection);
    job->start();
}

void KeychainCredentialStore::jobFinished() {
    // The answer has already run here, so a request it made is counted: 1 rises to 2, falls back
    // to 1, and the store is not settled yet. The callback is taken out before it is called, so it
    // runs once and may register another.
    if (--m_outstanding == 0 && m_settled)
        std::exchange(m_settled, nullptr)();
}
