#pragma once

#include "core/CredentialStore.h"

#include <QObject>

namespace QKeychain {
class Job;
}

// Passwords in the desktop keyring (Secret Service) through QtKeychain, under the service
// name "Vantiro Viewer" and the account name as key. Each request is a keyring job of its own;
// the answer comes when the job finishes.
class KeychainCredentialStore : public CredentialStore {
public:
    KeychainCredentialStore();
    ~KeychainCredentialStore() override;

    void readPassword(const QString &account, QObject *receiver, ReadAnswer answer) override;
    void writePassword(const QString &account, const QString &password, QObject *receiver,
                       WriteAnswer answer) override;
    void forgetPassword(const QString &account, QObject *receiver, WriteAnswer answer) override;
    bool whenSettled(std::function<void()> done) override;

private:
    // Counts the job as outstanding until it has finished and its answer has been given.
    void start(QKeychain::Job *job, QObject *receiver, std::function<void()> answer);
    void jobFinished();

    // Parent of the jobs still running: they end with the store.
    QObject m_jobs;
    int m_outstanding = 0;
    std::function<void()> m_settled;
};
