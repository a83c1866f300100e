/*
 * Starts, waits for, signals and lists processes on POSIX. Spawn splits a command line and calls
 * posix_spawnp, and it can put the child's standard output on a given descriptor. StartProcess,
 * StartProcessWithOutput and StartDetachedProcess all go through Spawn. Output from
 * StartProcessWithOutput is read with ReadProcessOutput and released with CloseProcessOutput.
 * WaitForProcess reaps the child and turns how it ended into an exit code, while
 * StartDetachedProcess gives reaping to a detached thread. ListProcesses reads /proc to name the
 * running programs.
 */
#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/LastError.h"

extern char** environ;

namespace platform {

namespace {

// Starts the program with standard output on `outputFd` (-1: the caller's).
ProcessHandle Spawn(std::string_view commandLine, std::string_view workingDir, int outputFd) {
    std::vector<std::string> args = SplitCommandLine(commandLine);
    // An empty command line or an empty program name is rejected before anything is spawned.
    if (args.empty() || args[0].empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    std::string program = NativePath(args[0]);
    std::vector<char*> argv;
    // argv points into the strings held by args, so args must stay alive until posix_spawnp
    // returns.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string dir = NativePath(workingDir);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawnp returns the error number itself and does not set errno.
        SetLastError(ErrorFromErrno(rc));
        return {};
    }
    return ProcessHandle{pid};
}

} // namespace

ProcessHandle StartProcess(std::string_view commandLine, std::string_view workingDir) {
    return Spawn(commandLine, workingDir, -1);
}

ProcessHandle StartProcessWithOutput(std::string_view commandLine, ProcessOutput* output,
                                     std::string_view workingDir) {
    *output = kNoProcessOutput;
    // Both ends close on exec: the child gets the writing end only as its standard output, and
    // programs started later by this process get neither.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return {};
    }
    ProcessHandle process = Spawn(commandLine, workingDir, ends[1]);
    // The parent closes its writing end at once. Reads then see end of file once the child and
    // every process holding a copy have exited.
    close(ends[1]);
    if (!process.valid()) {
        close(ends[0]);
        return process;
    }
    *output = ends[0];
    return process;
}

int64_t ReadProcessOutput(ProcessOutput output, char* buffer, size_t size) {
    ssize_t got;
    do {
        // Returns the number of bytes read, 0 at end of output, or -1 after setting the last
        // error. Interrupted reads are retried.
        got = read(static_cast<int>(output), buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        SetLastError(ErrorFromErrno(errno));
    return got;
}

void CloseProcessOutput(ProcessOutput output) {
    if (output != kNoProcessOutput)
        close(static_cast<int>(output));
}

std::optional<int> WaitForProcess(ProcessHandle process, uint32_t milliseconds) {
    if (!process.valid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    // UINT32_MAX means no limit and goes straight to waitpid. Otherwise a pidfd becomes readable
    // when the process ends. If pidfd_open fails, or poll fails for a reason other than EINTR, the
    // code falls back to a waitpid that ignores the timeout.
    if (milliseconds != UINT32_MAX) {
        int pidfd = static_cast<int>(syscall(SYS_pidfd_open, process.pid, 0));
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            int n;
            do {
                n = poll(&p, 1, static_cast<int>(std::min<uint32_t>(milliseconds, INT32_MAX)));
            } while (n < 0 && errno == EINTR);
            close(pidfd);
            if (n == 0) {
                SetLastError(WAIT_TIMEOUT);
                return std::nullopt;
            }
        }
    }
    int status = 0;
    pid_t r;
    do {
        // waitpid also reaps the child, so a second wait on the same handle fails.
        r = waitpid(process.pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r != process.pid) {
        SetLastError(ErrorFromErrno(errno));
        return std::nullopt;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

bool TerminateProcess(ProcessHandle process, uint32_t) {
    return process.valid() && kill(process.pid, SIGKILL) == 0;
}

bool RequestProcessStop(ProcessHandle process) {
    return process.valid() && kill(process.pid, SIGTERM) == 0;
}

bool StartDetachedProcess(std::string_view commandLine, std::string_view workingDir) {
    ProcessHandle process = StartProcess(commandLine, workingDir);
    if (!process.valid())
        return false;
    // The reaper owns nothing but the id; it ends when the program does, or with the process.
    std::thread([pid = process.pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool TerminateProcessById(int pid, uint32_t /*exitCode*/) {
    // kill treats 0 and negative ids as process groups, so these are refused along with this
    // process's own id.
    if (pid <= 0 || pid == getpid()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (kill(pid, SIGKILL) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    return true;
}

void IgnoreFileSizeLimitSignal() {
    // With SIGXFSZ ignored, a write past the file size limit fails with EFBIG and the process is
    // not ended.
    signal(SIGXFSZ, SIG_IGN);
}

std::vector<ProcessEntry> ListProcesses() {
    std::vector<ProcessEntry> processes;
    DIR* proc = opendir("/proc");
    if (!proc)
        return processes;
    while (dirent* entry = readdir(proc)) {
        std::string pid = entry->d_name;
        // Only names made of up to 9 digits are taken as process ids, which also keeps stoi within
        // int range.
        if (pid.empty() || pid.size() > 9 ||
            pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream cmdline("/proc/" + pid + "/cmdline", std::ios::binary);
        std::string argv0;
        // cmdline holds NUL-separated arguments, and the first one is the program. When it is
        // empty, comm is read instead. The name is then cut to its last path part, so
        // "/usr/bin/bash" becomes "bash". A process that ends mid-scan yields empty reads and is
        // skipped.
        std::getline(cmdline, argv0, '\0');
        if (argv0.empty()) {
            std::ifstream comm("/proc/" + pid + "/comm");
            std::getline(comm, argv0);
        }
        auto slash = argv0.find_last_of("/\\");
        if (slash != std::string::npos)
            argv0 = argv0.substr(slash + 1);
        if (!argv0.empty())
            processes.push_back({std::stoi(pid), argv0});
    }
    closedir(proc);
    return processes;
}

std::vector<std::string> ListProcessNames() {
    std::vector<std::string> names;
    for (ProcessEntry& process : ListProcesses())
        names.push_back(std::move(process.name));
    return names;
}

int CurrentProcessId() {
    return static_cast<int>(getpid());
}

int ParentProcessId() {
    return static_cast<int>(getppid());
}

} // namespace platform
