#pragma once

#include "core/Dialogs.h"

#include <QString>
#include <exception>
#include <functional>

// Runs a command started from the event loop (a control, a timer, a signal of the system); an
// error it raises goes to the application's error report and never into Qt's delivery of the
// signal, which must not be left by an exception.
inline void runUserCommand(Dialogs &dialogs, const std::function<void()> &command) {
    try {
        command();
    } catch (const std::exception &error) {
        dialogs.error(QString::fromStdString(error.what()));
    }
}
