#pragma once

#include <QByteArray>

// The update publisher's minisign public key built into the program (the build setting
// VANTIRO_UPDATE_PUBLIC_KEY): the base64 line of the key, or empty when none was set.
class UpdatePublicKey {
public:
    static QByteArray base64();
};
