#pragma once

#include <QString>

// A lock file held with flock() for as long as this copy of the program runs. The kernel lets go
// of the lock when the process ends, however it ends, so the file of a copy that is gone is
// never in the way. It is the lock QLockFile takes too, so a copy of an older build that holds
// the same file keeps this one out.
//
// The file names its holder as QLockFile does (process number, program, host) for people who
// look; it is not synced to disk, since it means nothing after a restart and a sync can cost
// milliseconds of the start where the runtime folder is not in memory.
class InstanceLock {
public:
    explicit InstanceLock(QString path);
    // Lets go of the lock and removes the file, when held.
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when this object now holds the lock; false when another holds it or the file cannot
    // be made.
    bool tryLock();
    // Lets go of the lock and removes the file, when held; a later copy can then take it.
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
};
