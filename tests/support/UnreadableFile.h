#pragma once

#include <QString>

#include <linux/capability.h>
#include <sys/types.h>

// Makes a file unreadable for this thread, as root as well as a normal user, until the object
// goes: its read permission bits are taken away (chmod a-r) and given back after. Root reads
// past permission bits only through two capabilities (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH),
// so as root the thread also lays these aside meanwhile and is held to the bits like the
// file's owner.
class UnreadableFile {
public:
    explicit UnreadableFile(const QString &path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

    bool isDone() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    bool layAsideReadOverride();
    void fail(const QString &what);

    QString m_path;
    QString m_error;
    bool m_modeChanged = false;
    mode_t m_oldMode = 0;
    bool m_capabilitiesChanged = false;
    __user_cap_data_struct m_oldCapabilities[_LINUX_CAPABILITY_U32S_3] = {};
};
