#pragma once

#include <QString>

// Where "vantiro.ini" lives: beside the executable when that folder is writable, otherwise
// $XDG_CONFIG_HOME/vantiro/vantiro.ini (a system-wide install).
class SettingsLocation {
public:
    static constexpr const char *FileName = "vantiro.ini";

    static QString resolve(const QString &programFolder);
    static bool isFolderWritable(const QString &folder);
};
