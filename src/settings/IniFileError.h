#pragma once

#include <QString>
#include <stdexcept>

// Raised by a write that the settings file refuses; the message is "Unable to write to <path>".
class IniFileError : public std::runtime_error {
public:
    explicit IniFileError(const QString &message)
        : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromStdString(what()); }
};
