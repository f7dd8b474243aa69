#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// What the report test classes share.

inline QByteArray reportSample(const QString &name) {
    QFile file(QStringLiteral(VANTIRO_TEST_DATA "/report/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test sample %s", qPrintable(name));
    return file.readAll();
}

inline QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
