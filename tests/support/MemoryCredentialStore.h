#pragma once

#include "core/CredentialStore.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <utility>

// A keyring in memory that answers from the event loop after answerDelayMs, as a real one
// does; `available` false behaves like a desktop without a keyring. A request takes effect
// when it is answered.
class MemoryCredentialStore : public CredentialStore {
public:
    void readPassword(const QString &account, QObject *receiver, ReadAnswer answer) override {
        later(receiver, [this, account, answer = std::move(answer)](bool tell) {
            if (!tell)
                return;
            if (!available)
                answer(Result::Unavailable, QString());
            else if (!passwords.contains(account))
                answer(Result::NotFound, QString());
            else
                answer(Result::Found, passwords.value(account));
        });
    }
    void writePassword(const QString &account, const QString &password, QObject *receiver,
                       WriteAnswer answer) override {
        later(receiver, [this, account, password, answer = std::move(answer)](bool tell) {
            if (available && !cancelWrites)
                passwords.insert(account, password);
            if (tell && answer)
                answer(outcome());
        });
    }
    void forgetPassword(const QString &account, QObject *receiver, WriteAnswer answer) override {
        later(receiver, [this, account, answer = std::move(answer)](bool tell) {
            if (available && !cancelWrites)
                passwords.remove(account);
            if (tell && answer)
                answer(outcome());
        });
    }
    bool whenSettled(std::function<void()> done) override {
        if (outstanding == 0)
            return false;
        settled = std::move(done);
        return true;
    }

    QMap<QString, QString> passwords;
    bool available = true;
    // The user cancels the keyring's prompt of every write.
    bool cancelWrites = false;
    int answerDelayMs = 0;
    // Requests asked and not yet answered; requests answered.
    int outstanding = 0;
    int answered = 0;

private:
    Write outcome() const {
        return !available ? Write::Unavailable : cancelWrites ? Write::Cancelled : Write::Done;
    }

    // Runs request from the event loop; tell says whether the receiver still wants the answer.
    void later(QObject *receiver, std::function<void(bool tell)> request) {
        ++outstanding;
        // The timer belongs to the store so that the request settles even without a receiver.
        QTimer::singleShot(answerDelayMs, &m_context,
                           [this, receiver = QPointer<QObject>(receiver), request] {
                               ++answered;
                               request(!receiver.isNull());
                               if (--outstanding == 0 && settled)
                                   std::exchange(settled, nullptr)();
                           });
    }

    std::function<void()> settled;
    QObject m_context;
};
