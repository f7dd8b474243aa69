/*
 * Gives the calling thread its own mount table in two steps, copying it and then cutting the copy
 * off from its origin; the order matters, because marking the mounts private before unshare()
 * would change the original namespace.
 */
#include "PrivateMountNamespace.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

bool enterPrivateMountNamespace(QString &error) {
    const auto fail = [&error](const char *what) {
        error = QStringLiteral("cannot %1: %2")
                    .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    if (::unshare(CLONE_NEWNS) != 0)
        return fail("make a private mount namespace");
    // Without this, mounts would still propagate to the namespace that was copied.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return fail("make the mounts private");
    return true;
}
