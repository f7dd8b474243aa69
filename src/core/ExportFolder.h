#pragma once

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

// Where an export's file dialog opens: the user's documents folder at first, then the folder
// the last export of this run went to (never the program's working folder).
class ExportFolder {
public:
    QString folder() const {
        return m_last.isEmpty()
                   ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                   : m_last;
    }
    // The dialog's starting path for a file called name.
    QString pathFor(const QString &name) const { return QDir(folder()).filePath(name); }
    void used(const QString &path) { m_last = QFileInfo(path).absolutePath(); }

private:
    QString m_last;
};
