#pragma once

#include <QByteArray>
#include <optional>
#include <sys/types.h>

// Replaces a file as a whole: the data goes to a new temporary file beside the target, is
// synced, and is renamed over the target. Readers see the old file or the new one, never a part.
class FileReplacement {
public:
    // Who a replacement belongs to: the owner and group of the file it replaces.
    struct Owner {
        uid_t user;
        gid_t group;
    };

    // Returns 0, or the errno of the step that failed; the temporary file is then removed and
    // the target left as it was. With an owner, the new file gets that owner and group before
    // it takes the target's place (EPERM when the process may not give them).
    static int replace(const QByteArray &target, const QByteArray &data, mode_t mode,
                       std::optional<Owner> owner = std::nullopt);
    // Removes the temporary files that replacements of target left behind when the process
    // ended before renaming them (".<name>.XXXXXX" beside it). Returns how many it removed.
    static int removeLeftovers(const QByteArray &target);
    // The mode a new file gets from the process's umask (0666 less the mask). The mask is read
    // without being changed, so files other threads make meanwhile keep it.
    static mode_t newFileMode();

private:
    // Where the system does not show the mask: new files for the owner alone.
    static constexpr mode_t FallbackUmask = 077;
    // mkostemp() puts six characters of this set in place of "XXXXXX".
    static constexpr int TemporarySuffixLength = 6;
    static QByteArray temporaryPrefix(const QByteArray &target);
    static bool isTemporaryName(const QByteArray &name, const QByteArray &prefix);
    static int giveTo(int fd, Owner owner);
    static mode_t currentUmask();
};
