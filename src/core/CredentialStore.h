#pragma once

#include <QString>

// Where the saved password of an account lives (the desktop keyring in the real program).
class CredentialStore {
public:
    enum class Result { Found, NotFound, Unavailable };

    virtual ~CredentialStore() = default;

    // Reads the saved password of account into password; Unavailable when no keyring answers.
    virtual Result readPassword(const QString &account, QString &password) = 0;
    // Saves the password; false when no keyring could take it.
    virtual bool writePassword(const QString &account, const QString &password) = 0;
    // Forgets any saved password of account; false when no keyring answered.
    virtual bool forgetPassword(const QString &account) = 0;
};
