#pragma once

#include <QString>
#include <stdexcept>

// Raised when a response document cannot be parsed, or does not have the shape the program
// reads (a missing header or body, a field whose content is not a single text).
class XmlDocumentError : public std::runtime_error {
public:
    explicit XmlDocumentError(const QString &message)
        : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromStdString(what()); }
};
