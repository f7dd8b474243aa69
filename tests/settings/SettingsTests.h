#pragma once

#include "ScopedVariable.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// What the settings test classes share.

// A file's bytes, or "<unreadable>".
inline QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
