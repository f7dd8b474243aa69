#pragma once

#include "settings/SettingsLocation.h"

// Whether this build of the program may replace itself with a downloaded update (the build
// setting VANTIRO_SELF_UPDATE). A build for a distribution package has it off: the package
// manager owns the program's folder, the update commands say so, and the settings file lives
// in the user's configuration folder.
class SelfReplacement {
public:
    static bool enabled();
    // The kind of install the settings file's location follows.
    static SettingsLocation::Install install();
};
