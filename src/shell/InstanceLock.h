#pragma once

#include <QCoreApplication>
#include <QString>

// A lock file held with flock() for as long as this copy of the program runs. The kernel lets go
// of the lock when the process ends, however it ends, so the file of a copy that is gone is
// never in the way. It is the lock QLockFile takes too, so a copy of an older build that holds
// the same file keeps this one out.
//
// Only a regular file of this user's counts: a link, or a file of another user's, at the name
// is removed and the lock taken on a file of its own (which works in a folder of this user's).
//
// The file names its holder as QLockFile does (process number, program, host) for people who
// look; it is not synced to disk, since it means nothing after a restart and a sync can cost
// milliseconds of the start where the runtime folder is not in memory.
class InstanceLock {
    Q_DECLARE_TR_FUNCTIONS(InstanceLock)

public:
    explicit InstanceLock(QString path);
    // Lets go of the lock and removes the file, when held.
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when this object now holds the lock. False when another copy holds it, or when the
    // lock cannot be taken at all: then error() says why.
    bool tryLock();
    // Lets go of the lock and removes the file, when held; a later copy can then take it.
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    // Why the last tryLock could not take the lock, other than another copy holding it; "".
    const QString &error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
