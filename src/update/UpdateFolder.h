#pragma once

#include <QString>

// The program's folder as the target of update downloads: every file listed for an update is
// fetched into "<name>.uTMP" beside the program until the hand-over puts it in place.
class UpdateFolder {
public:
    static constexpr const char *TempSuffix = ".uTMP";
    // The hand-over helper's name for an old file until its new one is in place.
    static constexpr const char *BackupSuffix = ".uBAK";

    explicit UpdateFolder(const QString &programPath);

    const QString &path() const { return m_path; }
    bool isWritable() const;

    // The name part (last path segment) of an address; empty when the address has none or
    // it could leave the folder ("/" inside, "." or "..").
    static QString fileNameOf(const QString &address);
    // The folder's "<name>.uTMP" for a file name.
    QString tempFileFor(const QString &fileName) const;
    // The path of a plain file named fileName in folder, whatever the name looks like (QDir
    // would take a name starting with ":" for a path of its own, a resource).
    static QString fileInFolder(const QString &folder, const QString &fileName);
    // Deletes every "*.uTMP" file in the folder (its regular files and links, not below it).
    void removeTempFiles() const;
    // Deletes every "*.uTMP" and "*.uBAK" file in the folder: what a download or a hand-over
    // that was killed left behind.
    void removeLeftovers() const;

private:
    void removeFilesEndingIn(const QString &suffix) const;

    QString m_path;
};
