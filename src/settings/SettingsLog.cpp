/*
 * Defines the category object that the settings code logs through.
 */
#include "settings/SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "vantiro.settings", QtWarningMsg)
