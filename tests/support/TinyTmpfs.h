#pragma once

#include <QByteArray>
#include <QString>

// Mounts a small tmpfs on a folder until the object goes, so that a test can fill the disk
// under what it writes. Only root may mount (in a private mount namespace, see
// PrivateMountNamespace.h); a normal user cannot fill a disk on purpose, and error() says so.
class TinyTmpfs {
public:
    // options: tmpfs mount options, such as "size=64k,mode=0700".
    TinyTmpfs(const QString &folder, const QByteArray &options);
    ~TinyTmpfs();
    TinyTmpfs(const TinyTmpfs &) = delete;
    TinyTmpfs &operator=(const TinyTmpfs &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &error() const { return m_error; }

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};
