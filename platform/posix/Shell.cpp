/*
 * Opens a target. An executable regular file runs directly with the split parameters as its
 * arguments; anything else goes as the single argument to an opener program, taken from an
 * environment variable or else xdg-open. Either way the program is started detached through a
 * double fork. The call returns once exec has succeeded or failed, and failures are reported
 * through SetLastError.
 */
#include "platform/Shell.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/Environment.h"
#include "platform/LastError.h"
#include "platform/Process.h"

namespace platform {

namespace {

// The file must be regular and executable by us. A directory with the execute bit, or a file we
// may not run, goes to the opener instead.
bool IsProgram(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Starts argv[0] in a grandchild whose parent ends at once, so nobody has to wait for it. The
// grandchild reports a failed exec through a pipe that closes on a successful one.
bool StartOnItsOwn(const std::vector<std::string>& args, const std::string& directory) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int report[2];
    // O_CLOEXEC makes a successful exec close the write end, so the parent reads end-of-file
    // exactly when the program has started.
    if (pipe2(report, O_CLOEXEC) != 0)
        return SetLastError(ErrorFromErrno(errno)), false;
    pid_t child = fork();
    if (child < 0) {
        int err = errno;
        close(report[0]);
        close(report[1]);
        return SetLastError(ErrorFromErrno(err)), false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        setsid();
        // The middle child exits at once, so the waitpid below returns quickly and the program is
        // reparented without leaving a zombie.
        if (fork() != 0)
            _exit(0);
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            int err = errno;
            [[maybe_unused]] ssize_t n = write(report[1], &err, sizeof err);
            _exit(127);
        }
        execvp(argv[0], argv.data());
        int err = errno;
        [[maybe_unused]] ssize_t n = write(report[1], &err, sizeof err);
        _exit(127);
    }
    // The parent must drop its own write end, or the read below would never see end-of-file.
    close(report[1]);
    waitpid(child, nullptr, 0);
    int err = 0;
    ssize_t n;
    do {
        n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    // Only a complete errno value counts as failure; an empty read means exec took place.
    if (n == static_cast<ssize_t>(sizeof err))
        return SetLastError(ErrorFromErrno(err)), false;
    return true;
}

} // namespace

bool ShellExecute(std::string_view target, std::string_view parameters,
                  std::string_view directory) {
    std::string file(target);
    if (file.empty())
        return SetLastError(ERROR_FILE_NOT_FOUND), false;
    std::vector<std::string> args;
    if (IsProgram(file)) {
        args.push_back(file);
        // Parameters reach only a program started directly; the opener branch passes the file
        // alone.
        for (auto& a : SplitCommandLine(parameters))
            args.push_back(a);
    } else {
        auto opener = GetEnvironmentVariable("VIGIL_OPENER");
        args.push_back(opener && !opener->empty() ? *opener : "xdg-open");
        args.push_back(file);
    }
    return StartOnItsOwn(args, std::string(directory));
}

} // namespace platform
