#pragma once

#include <QString>

// Where "vantiro.ini" lives: for a folder install, beside the executable when that folder is
// writable; otherwise, and always for a program from a distribution package,
// $XDG_CONFIG_HOME/vantiro/vantiro.ini.
class SettingsLocation {
public:
    static constexpr const char *FileName = "vantiro.ini";

    enum class Install {
        Folder,  // the program keeps its folder to itself (the portable install)
        Packaged // the package manager owns the program's folder
    };

    static QString resolve(const QString &programFolder, Install install);
};
