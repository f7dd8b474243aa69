// The update hand-over helper. The program writes it into a private temporary folder, starts
// it and ends; the helper then puts the verified new files in place and starts the program
// again:
//
//   Upgrader3 <program's full path> + <restart argument> [<setup program>]
//
// 1. It waits until the program file can be opened for writing. While the program runs, its
//    executable cannot be (ETXTBSY), so this is the moment the program has ended.
// 2. For every regular file in the program's folder whose name ends in ".uTMP", it gives the
//    new file the permission bits of the file of the same name without that ending, keeps the
//    old file under a second name "<name>.uBAK" (a hard link) and renames the new file over
//    the name: one rename(2), so that the name holds a whole file, the old or the new, at
//    every instant, even when the helper is killed. If that rename fails, the old file stays
//    as it was. The backup goes once the new file is in place. A name that had no file before
//    keeps the new file's own permissions; a read-only old file needs no change, since a
//    rename replaces it all the same.
// 3. With a setup program given (an external setup), it runs that program and waits until
//    it has ended.
// 4. It starts the program again with the restart argument, in the program's folder, in a
//    session of its own, and ends.
// The program hands it the lock on its folder (an inherited descriptor, see UpdateFolderLock),
// which it holds until it ends, so that a copy started meanwhile leaves the new files alone.
//
// Exit status: 0 when every file was replaced and the program started again, 1 when a file
// could not be replaced or the program not started, 2 for a wrong command line.
// Plain POSIX on purpose: the helper needs no library beyond the C and C++ runtimes.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string NewSuffix = ".uTMP";
const std::string BackupSuffix = ".uBAK";

void report(const std::string &what, const std::string &path, int error) {
    std::fprintf(stderr, "Upgrader3: %s %s: %s\n", what.c_str(), path.c_str(),
                 std::strerror(error));
}

bool endsWith(const std::string &text, const std::string &suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string folderOf(const std::string &path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void pause(long milliseconds) {
    timespec delay{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

// True while the process lives; a process that has ended but not yet been reaped (a zombie)
// counts as ended.
bool processRuns(long pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char *end = read ? std::strrchr(line, ')') : nullptr;
    if (!end || end[1] != ' ')
        return false;
    return end[2] != 'Z' && end[2] != 'X';
}

// Waits for the process named by VANTIRO_HANDOVER_PID, the program that started the helper.
// Some kernels let a running executable be opened for writing, so the file alone cannot tell.
void waitForStarterEnd() {
    const char *value = std::getenv("VANTIRO_HANDOVER_PID");
    char *end = nullptr;
    const long pid = value ? std::strtol(value, &end, 10) : 0;
    if (pid <= 1 || !end || *end != '\0')
        return;
    if (!processRuns(pid))
        return;
    std::fprintf(stderr, "Upgrader3: waiting for process %ld to end\n", pid);
    while (processRuns(pid))
        pause(100);
}

// Returns once the program file can be opened for writing, that is, once no process runs it.
void waitForProgramEnd(const std::string &program) {
    bool told = false;
    for (;;) {
        const int fd = ::open(program.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        if (errno != ETXTBSY)
            return; // gone or not ours to open: nothing to wait for
        if (!told) {
            std::fprintf(stderr, "Upgrader3: waiting for %s to end\n", program.c_str());
            told = true;
        }
        pause(100);
    }
}

// The regular "*.uTMP" files in folder, sorted by name.
std::vector<std::string> newFiles(const std::string &folder) {
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) {
        report("cannot read", folder, errno);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!endsWith(name, NewSuffix) || name.size() == NewSuffix.size())
            continue;
        struct stat info {};
        if (::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Puts newPath in place of target in one rename(2), so that a whole file, the old or the new
// one, stands at the name at every instant, whenever the helper is stopped. The old file keeps
// a second name, "<name>.uBAK" (a hard link), until the new one is in place. knownMode is the
// target's permission bits when they were read earlier (the program file), or -1.
bool replace(const std::string &newPath, const std::string &target, int knownMode) {
    struct stat old {};
    if (::lstat(target.c_str(), &old) != 0) {
        if (errno != ENOENT) {
            report("cannot read", target, errno);
            return false;
        }
        if (::rename(newPath.c_str(), target.c_str()) != 0) {
            report("cannot rename to", target, errno);
            return false;
        }
        return true;
    }

    if (S_ISREG(old.st_mode)) {
        const mode_t mode = knownMode >= 0 ? mode_t(knownMode) : (old.st_mode & 07777);
        ::chmod(newPath.c_str(), mode);
    }
    const std::string backup = target + BackupSuffix;
    ::unlink(backup.c_str());
    // Where the file system has no hard links, the rename alone still replaces in one step.
    const bool backedUp = ::link(target.c_str(), backup.c_str()) == 0;
    if (!backedUp)
        report("cannot keep a backup of", target, errno);
    if (::rename(newPath.c_str(), target.c_str()) != 0) {
        report("cannot rename to", target, errno);
        if (backedUp)
            ::unlink(backup.c_str());
        return false;
    }
    if (backedUp)
        ::unlink(backup.c_str());
    return true;
}

// Starts program with the given arguments in folder; with newSession in a session of its own.
// The process id, or -1 when the program could not be started (the reason is reported).
pid_t spawn(const std::string &program, const std::vector<std::string> &arguments,
            const std::string &folder, bool newSession) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    // The child writes errno into the pipe when it cannot start the program; a successful
    // exec closes the pipe unwritten.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        report("cannot start", program, errno);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        report("cannot start", program, errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (newSession)
            ::setsid();
        if (::chdir(folder.c_str()) == 0)
            ::execv(program.c_str(), argv.data());
        const int error = errno;
        if (::write(pipeFds[1], &error, sizeof error) < 0) {
        }
        _exit(127);
    }
    ::close(pipeFds[1]);
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(pipeFds[0]);
    if (got == sizeof error) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        report("cannot start", program, error);
        return -1;
    }
    return pid;
}

// Runs program without arguments in its own folder and waits until it has ended; false when it
// could not be started.
bool runAndWait(const std::string &program) {
    const pid_t pid = spawn(program, {}, folderOf(program), false);
    if (pid < 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    if ((argc != 4 && argc != 5) || std::string(argv[2]) != "+" || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: Upgrader3 <program's full path> + <restart argument> "
                             "[<setup program>]\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string restart = argv[3];
    const std::string setup = argc == 5 ? argv[4] : std::string();
    const std::string folder = folderOf(program);
    // What the program handed on, the lock on its folder above all, stays this helper's until
    // it ends: the programs it starts do not inherit it.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);

    // The program file's permission bits as they were; it is made writable for the wait.
    int programMode = -1;
    struct stat info {};
    if (::stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        programMode = int(info.st_mode & 07777);
        if (!(info.st_mode & S_IWUSR))
            ::chmod(program.c_str(), info.st_mode | S_IWUSR);
    }
    waitForStarterEnd();
    waitForProgramEnd(program);

    bool ok = true;
    bool programReplaced = false;
    for (const std::string &name : newFiles(folder)) {
        const std::string target = folder + "/" + name.substr(0, name.size() - NewSuffix.size());
        const bool isProgram = target == program;
        if (replace(folder + "/" + name, target, isProgram ? programMode : -1))
            programReplaced = programReplaced || isProgram;
        else
            ok = false;
    }
    // A program file that stayed gets its own permission bits back.
    if (!programReplaced && programMode >= 0 && !(programMode & S_IWUSR))
        ::chmod(program.c_str(), mode_t(programMode));

    if (!setup.empty() && !runAndWait(setup))
        ok = false;

    if (spawn(program, {restart}, folder, true) < 0)
        ok = false;
    return ok ? 0 : 1;
}
