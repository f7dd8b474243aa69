#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <stdexcept>

// The hand-over could not be started; nothing was handed over.
class HandOverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts the hand-over helper the program carries (the resource ":/handover/Upgrader3"). The
// helper is written into a fresh folder "vantiro-update-XXXXXX" of mode 0700 in the temporary
// folder, never to a fixed name in a shared place, and is left there for the helper's run;
// the next start of the program removes such folders.
class HandOverLauncher {
public:
    static constexpr const char *FolderPrefix = "vantiro-update-";
    static constexpr const char *HelperName = "Upgrader3";

    // A verified setup program run by the helper once the program has ended.
    struct SetupProgram {
        QString fileName;
        QByteArray content;
    };

    // tempFolder: where the private folder is made (the system's temporary folder);
    // starterPid: the process whose end the helper waits for (this program).
    explicit HandOverLauncher(QString tempFolder,
                              qint64 starterPid = QCoreApplication::applicationPid());

    // Writes the helper (and the setup program, into the subfolder "setup" of the same
    // private folder, mode 0700) and starts it detached with the arguments: programPath, "+",
    // restartArgument [, the setup program's path]. Returns the private folder. Throws
    // HandOverError when any step fails; the private folder is removed then.
    QString start(const QString &programPath, const QString &restartArgument,
                  const SetupProgram *setup = nullptr) const;

    // Removes the private folders that earlier hand-overs left in tempFolder (those of this
    // user only). Call once at start-up.
    static void removeLeftovers(const QString &tempFolder);
    // The same in this launcher's temporary folder.
    void removeOwnLeftovers() const { removeLeftovers(m_tempFolder); }

private:
    QString m_tempFolder;
    qint64 m_starterPid;
};
