#include "app/UpdatePublicKey.h"

// VANTIRO_UPDATE_PUBLIC_KEY_LINE is defined for this file alone by the executable's target, so
// that a build for the end-to-end tests can carry a test key of its own.
QByteArray UpdatePublicKey::base64() {
    return QByteArray(VANTIRO_UPDATE_PUBLIC_KEY_LINE);
}
