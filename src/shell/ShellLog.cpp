/*
 * Defines the logging category behind the shell's qCDebug and qCWarning calls.
 */
#include "shell/ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "vantiro.shell", QtWarningMsg)
