#include "app/SelfReplacement.h"

// VANTIRO_SELF_REPLACEMENT is defined by the executable's target, so that one build tree can
// make both the self-updating program and the one for distribution packages.
bool SelfReplacement::enabled() {
    return VANTIRO_SELF_REPLACEMENT;
}

SettingsLocation::Install SelfReplacement::install() {
    return enabled() ? SettingsLocation::Install::Folder : SettingsLocation::Install::Packaged;
}
