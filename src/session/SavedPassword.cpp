#include "session/SavedPassword.h"

#include "core/CredentialStore.h"
#include "core/Dialogs.h"
#include "session/SessionLog.h"
#include "settings/Preferences.h"

#include <QTimer>

SavedPassword::SavedPassword(CredentialStore &keyring, Dialogs &dialogs, Preferences &preferences,
                             QObject *parent)
    : QObject(parent)
    , m_keyring(keyring)
    , m_dialogs(dialogs)
    , m_preferences(preferences) {}

void SavedPassword::read(const QString &account, std::function<bool()> stillWanted,
                         std::function<void(const QString &)> known) {
    if (account.isEmpty()) {
        known(passwordFromOlderFile());
        return;
    }
    m_keyring.readPassword(
        account, this,
        [this, stillWanted = std::move(stillWanted),
         known = std::move(known)](CredentialStore::Result result, const QString &password) {
            qCDebug(lcSession) << "keyring read:"
                               << (result == CredentialStore::Result::Found      ? "found"
                                   : result == CredentialStore::Result::NotFound ? "not found"
                                                                                 : "unavailable");
            // The user may have changed the account meanwhile: that entry is theirs.
            if (!stillWanted())
                return;
            known(result == CredentialStore::Result::Found ? password : passwordFromOlderFile());
        });
}

QString SavedPassword::passwordFromOlderFile() const {
    // An older settings file may still hold the password itself.
    return m_preferences.text(Preferences::Text::Password);
}

void SavedPassword::store(const QString &account, const QString &password, bool save) {
    // The keyring is asked once the login has been handled in full, not in the middle of it.
    QTimer::singleShot(0, this, [this, account, password, save] { ask(account, password, save); });
}

void SavedPassword::ask(const QString &account, const QString &password, bool save) {
    if (!save) {
        // Not wanted saved: gone from the keyring and from an older file alike.
        forgetOlderFilesPassword();
        m_keyring.forgetPassword(account, this, [](CredentialStore::Write outcome) {
            qCDebug(lcSession) << "keyring forget:" << outcomeName(outcome);
        });
        return;
    }
    m_keyring.writePassword(account, password, this, [this](CredentialStore::Write outcome) {
        qCDebug(lcSession) << "keyring write:" << outcomeName(outcome);
        // An older file's password stays where it is until the keyring has taken it, so that
        // the next start can still log in by itself.
        if (outcome == CredentialStore::Write::Done)
            forgetOlderFilesPassword();
        else
            tellNotSaved(outcome);
    });
}

const char *SavedPassword::outcomeName(CredentialStore::Write outcome) {
    switch (outcome) {
    case CredentialStore::Write::Done:
        return "done";
    case CredentialStore::Write::Cancelled:
        return "cancelled";
    case CredentialStore::Write::Unavailable:
        break;
    }
    return "unavailable";
}

void SavedPassword::forgetOlderFilesPassword() {
    try {
        m_preferences.setText(Preferences::Text::Password, QString());
    } catch (const std::exception &error) {
        qCWarning(lcSession) << "the older password stays in the settings file:" << error.what();
    }
}

void SavedPassword::tellNotSaved(CredentialStore::Write outcome) {
    if (m_keyringWarningShown)
        return;
    m_keyringWarningShown = true;
    if (outcome == CredentialStore::Write::Cancelled)
        m_dialogs.information(tr("Your password was not saved: the keyring's request was "
                                 "cancelled. You will need to enter it at the next start."));
    else
        m_dialogs.information(
            tr("Your password could not be saved because no keyring is available on this "
               "desktop. You will need to enter it at the next start."));
}
