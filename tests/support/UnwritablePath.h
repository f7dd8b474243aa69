#pragma once

#include <QString>

#include <sys/types.h>

// Makes a file or a folder unwritable for this process, as root as well as a normal user,
// until the object goes. For a folder this means what the permission bits mean: no entry can
// be added, removed or renamed, while the entries already in it can still be written.
//
// - A normal user's write permission bits are taken away (chmod a-w) and given back after.
// - Permission bits do not stop root, so as root the path is bind-mounted read-only onto
//   itself, and for a folder each entry in it is bind-mounted writable again. The mounts are
//   made in a private mount namespace (see PrivateMountNamespace.h).
//
// error() says why it could not be done, such as a container that grants no mount rights.
class UnwritablePath {
public:
    explicit UnwritablePath(const QString &path);
    ~UnwritablePath();
    UnwritablePath(const UnwritablePath &) = delete;
    UnwritablePath &operator=(const UnwritablePath &) = delete;

    bool isDone() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    void takeAwayWriteBits();
    void mountReadOnly();
    void fail(const QString &what);

    QString m_path;
    QString m_error;
    bool m_mounted = false;
    bool m_modeChanged = false;
    mode_t m_oldMode = 0;
};
