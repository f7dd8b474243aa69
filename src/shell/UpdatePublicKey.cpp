/*
 * Hands out the build configuration's update key as a byte array.
 */
#include "shell/UpdatePublicKey.h"

#include "BuildConfig.h"

QByteArray UpdatePublicKey::base64() {
    return QByteArray(BuildConfig::UpdatePublicKey);
}
