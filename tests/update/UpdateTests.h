/*
 * Reads and writes whole files for the update tests.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// What the update test classes share.

inline QByteArray fileBytes(const QString &path) {
    // A file that cannot be opened gives the same empty result as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure too.
inline bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
