#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>

// What several shell test classes share.

// The visible top-level windows of a type.
template <typename T> QList<T *> visibleTopLevels() {
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *typed = qobject_cast<T *>(widget); typed && typed->isVisible())
            found << typed;
    return found;
}

// How many top-level windows of a type exist, shown or not.
template <typename T> int existingTopLevels() {
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<T *>(widget))
            ++count;
    return count;
}

// Writes a file, making its folder first.
inline void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}
