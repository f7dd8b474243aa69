#pragma once

#include <QThreadPool>
#include <cstddef>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Hands the pages that the program has freed back to the system. After a large response the
// C library would otherwise keep most of them, and the resident size would stay at its peak.
class FreedMemory {
public:
    static void returnToSystem() {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
    // The same on a thread of Qt's pool: trimming a large heap takes milliseconds that the
    // window's thread does not wait for (the C library's allocator locks what it walks).
    static void returnToSystemInBackground() {
        QThreadPool::globalInstance()->start([] { returnToSystem(); });
    }
};
