#pragma once

#include "core/CredentialStore.h"

// Passwords in the desktop keyring (Secret Service) through QtKeychain, under the service
// name "Vantiro Viewer" and the account name as key. Calls wait for the keyring's answer.
class KeychainCredentialStore : public CredentialStore {
public:
    Result readPassword(const QString &account, QString &password) override;
    bool writePassword(const QString &account, const QString &password) override;
    bool forgetPassword(const QString &account) override;
};
