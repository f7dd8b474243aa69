#pragma once

#include <csignal>
#include <sys/resource.h>

// Lowers this process's file size limit (RLIMIT_FSIZE) until the object goes. The limit binds
// root as well as a normal user: a write that would make a file larger fails with EFBIG, as a
// write to a full disk fails with ENOSPC. SIGXFSZ is ignored meanwhile, so that the write
// fails instead of the process being ended.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    struct sigaction m_oldAction {};
    bool m_set = false;
};
