#pragma once

#include <QString>

// An flock(2) on the program's folder. The update checker holds it shared from its first
// download until the hand-over, and hands it on to the hand-over helper, which holds it until it
// has started the program again; a copy of the program that starts meanwhile (another session)
// cannot take it exclusively, and so leaves that update's files alone.
class UpdateFolderLock {
public:
    enum class Kind { Shared, Exclusive };

    // Takes the lock without waiting; isHeld() is false when another process holds a lock that
    // conflicts, or the folder cannot be opened.
    UpdateFolderLock(const QString &folder, Kind kind);
    ~UpdateFolderLock();
    UpdateFolderLock(const UpdateFolderLock &) = delete;
    UpdateFolderLock &operator=(const UpdateFolderLock &) = delete;

    bool isHeld() const { return m_held; }
    // Lets the programs started from now on inherit the lock: it stays held until they, too,
    // have let go of it.
    void passToChildren() const;

private:
    int m_fd = -1;
    bool m_held = false;
};
