#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Where the saved password of an account lives (the desktop keyring in the real program).
// A keyring may take its time (an unlock prompt, a busy service), so every request is answered
// later, from the event loop: never inside the call that asks, and only while the receiver
// given with the request still exists.
class CredentialStore {
public:
    enum class Result { Found, NotFound, Unavailable };
    // Unavailable when no keyring answered; password is empty unless Found.
    using ReadAnswer = std::function<void(Result result, const QString &password)>;
    // How a write or a removal ended: done, refused by the user at the keyring's prompt, or no
    // keyring could take it.
    enum class Write { Done, Cancelled, Unavailable };
    using WriteAnswer = std::function<void(Write outcome)>;

    virtual ~CredentialStore() = default;

    virtual void readPassword(const QString &account, QObject *receiver, ReadAnswer answer) = 0;
    virtual void writePassword(const QString &account, const QString &password, QObject *receiver,
                               WriteAnswer answer) = 0;
    // Nothing saved counts as forgotten.
    virtual void forgetPassword(const QString &account, QObject *receiver, WriteAnswer answer) = 0;
    // Calls done once every request asked so far has been answered, and returns true; returns
    // false without calling done when nothing is outstanding. Lets the program finish a save
    // before it ends.
    virtual bool whenSettled(std::function<void()> done) = 0;
};
