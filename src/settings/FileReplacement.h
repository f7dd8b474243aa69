#pragma once

#include <QByteArray>
#include <sys/types.h>

// Replaces a file as a whole: the data goes to a new temporary file beside the target, is
// synced, and is renamed over the target. Readers see the old file or the new one, never a part.
class FileReplacement {
public:
    // Returns 0, or the errno of the step that failed; the temporary file is then removed and
    // the target left as it was.
    static int replace(const QByteArray &target, const QByteArray &data, mode_t mode);
    // The mode a new file gets from the process's umask (0666 less the mask). The mask is read
    // without being changed, so files other threads make meanwhile keep it.
    static mode_t newFileMode();

private:
    // Where the system does not show the mask: new files for the owner alone.
    static constexpr mode_t FallbackUmask = 077;
    static mode_t currentUmask();
};
