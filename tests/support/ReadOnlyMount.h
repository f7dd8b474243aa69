#pragma once

#include <QString>

// Makes a folder read-only for everyone, root included, with a read-only bind mount of
// itself; undone when the object goes. `error` says why it could not be done (not root, no
// mount rights in this container), for QSKIP.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const QString &folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount &) = delete;
    ReadOnlyMount &operator=(const ReadOnlyMount &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &error() const { return m_error; }

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};
