#pragma once

#include "core/CredentialStore.h"

#include <QMap>
#include <QString>

// A keyring in memory; `available` false behaves like a desktop without a keyring.
class MemoryCredentialStore : public CredentialStore {
public:
    Result readPassword(const QString &account, QString &password) override {
        if (!available)
            return Result::Unavailable;
        if (!passwords.contains(account))
            return Result::NotFound;
        password = passwords.value(account);
        return Result::Found;
    }
    bool writePassword(const QString &account, const QString &password) override {
        if (!available)
            return false;
        passwords.insert(account, password);
        return true;
    }
    bool forgetPassword(const QString &account) override {
        if (!available)
            return false;
        passwords.remove(account);
        return true;
    }

    QMap<QString, QString> passwords;
    bool available = true;
};
