#pragma once

#include <QFile>
#include <QString>

#include <unistd.h>

// What the program may do in a folder of the file system.
class FolderAccess {
public:
    // True when the program may make, replace and remove files in folder.
    static bool isWritable(const QString &folder) {
        if (folder.isEmpty())
            return false;
        // access() also reports a read-only mount, where the permission bits would say yes to
        // root.
        return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
    }
};
