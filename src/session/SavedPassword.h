#pragma once

#include "core/CredentialStore.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <functional>

class Dialogs;
class Preferences;

// The saved password: asked of the keyring at start (or taken from an older settings file
// that still holds it), given to the keyring after a successful login, or forgotten there when
// the user did not want it saved. The keyring answers later, from the event loop.
class SavedPassword : public QObject {
    Q_OBJECT

public:
    SavedPassword(CredentialStore &keyring, Dialogs &dialogs, Preferences &preferences,
                  QObject *parent = nullptr);

    // Asks for account's saved password; known gets it (empty when none) unless stillWanted
    // says by then that the user has typed something else.
    void read(const QString &account, std::function<bool()> stillWanted,
              std::function<void(const QString &)> known);
    // After a successful login: save in the keyring, or forget what it holds.
    void store(const QString &account, const QString &password, bool save);

private:
    void ask(const QString &account, const QString &password, bool save);
    QString passwordFromOlderFile() const;
    void forgetOlderFilesPassword();
    void tellNotSaved(CredentialStore::Write outcome);
    static const char *outcomeName(CredentialStore::Write outcome);

    CredentialStore &m_keyring;
    Dialogs &m_dialogs;
    Preferences &m_preferences;
    bool m_keyringWarningShown = false;
};
