#pragma once

#include <QString>

// Compares dotted versions of up to four parts, the way the update check decides whether the
// service offers a newer version.
class UpdateVersion {
public:
    // True when offered is newer than current. Both are split at "." into four parts (a
    // missing part counts as "0", parts after the fourth are ignored) and compared in order as
    // decimal whole numbers; the first pair that differs decides. When, before a difference, a
    // part on either side is not a whole number (an empty part included), the two complete
    // strings are compared character by character instead. Four equal parts: not newer.
    static bool isNewer(const QString &offered, const QString &current);
};
