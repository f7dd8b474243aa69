#pragma once

#include <QString>

// Where the history of reports lives: beside the settings file for a folder install, otherwise
// (the settings file in $XDG_CONFIG_HOME/vantiro) in $XDG_DATA_HOME/vantiro/history.sqlite.
class HistoryLocation {
public:
    static constexpr const char *FileName = "history.sqlite";

    static QString forSettingsFile(const QString &settingsPath);
};
