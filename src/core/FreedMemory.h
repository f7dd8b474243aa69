#pragma once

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
};
