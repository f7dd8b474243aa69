#pragma once

#include <QCoreApplication>
#include <QString>

// Where "vantiro.ini" lives: for a folder install, beside the executable when that folder is
// writable; otherwise, and always for a program from a distribution package,
// $XDG_CONFIG_HOME/vantiro/vantiro.ini.
//
// A folder install whose folder holds a "vantiro.ini" but can no longer be written keeps what
// that file holds: it is copied to the user's configuration folder, where the settings go from
// then on, and the location carries a notice that says so, once (the start that copies it).
class SettingsLocation {
    Q_DECLARE_TR_FUNCTIONS(SettingsLocation)

public:
    static constexpr const char *FileName = "vantiro.ini";

    enum class Install {
        Folder,  // the program keeps its folder to itself (the portable install)
        Packaged // the package manager owns the program's folder
    };

    struct Resolution {
        QString path;   // the settings file to use
        QString notice; // for the user, once: where the settings went, and why; often empty
    };

    // Decides, and copies settings that can no longer be saved where they are.
    static Resolution locate(const QString &programFolder, Install install);
    // locate()'s path alone.
    static QString resolve(const QString &programFolder, Install install);

private:
    static QString configFile();
    // Copies the settings beside a program that cannot write them any more into the user's
    // configuration folder, unless a file is there already; the notice for the user.
    static QString takeOver(const QString &stranded, const QString &configFile);
};
