/*
 * Lowers the process's soft file size limit while the object lives, then restores the limit and
 * the signal action.
 */
#include "FileSizeLimit.h"

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0)
        return;
    struct sigaction ignore {};
    // SIGXFSZ would end the process by default; ignored, it lets the oversized write fail with an
    // error.
    ignore.sa_handler = SIG_IGN;
    if (::sigaction(SIGXFSZ, &ignore, &m_oldAction) != 0)
        return;
    rlimit lowered = m_old;
    lowered.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) {
        ::sigaction(SIGXFSZ, &m_oldAction, nullptr);
        return;
    }
    m_set = true;
}

FileSizeLimit::~FileSizeLimit() {
    if (!m_set)
        return;
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    ::sigaction(SIGXFSZ, &m_oldAction, nullptr);
}
