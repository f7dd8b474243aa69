/*
 * Chooses the history's path by comparing the settings file's folder with the program's folder
 * under the user's configuration home; only when they match does the history go to the data home.
 * Nothing is created here.
 */
#include "history/HistoryLocation.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString xdgHome(const char *variable, const QString &fallback) {
    // Relative values are invalid and ignored, as the base-directory rules say.
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() || !QDir::isAbsolutePath(value) ? QDir::homePath() + fallback : value;
}

} // namespace

QString HistoryLocation::forSettingsFile(const QString &settingsPath) {
    const QString settingsFolder = QFileInfo(settingsPath).absolutePath();
    const QString configFolder = QDir(xdgHome("XDG_CONFIG_HOME", QStringLiteral("/.config")))
                                     .filePath(QStringLiteral("vantiro"));
    // Both paths are cleaned first, so that a doubled slash or a ".." does not make equal folders
    // differ. Symbolic links are not resolved.
    if (QDir::cleanPath(settingsFolder) != QDir::cleanPath(configFolder))
        return QDir(settingsFolder).filePath(QLatin1String(FileName));
    const QString dataFolder = QDir(xdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share")))
                                   .filePath(QStringLiteral("vantiro"));
    return QDir(dataFolder).filePath(QLatin1String(FileName));
}
