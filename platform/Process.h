#pragma once
// Processes started from one Windows command line. The line is split into argv by the Windows
// rules (quotes, backslashes before quotes) and the program is started directly: no shell is ever
// involved, so nothing in the line can run another command.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line the way the Windows C runtime builds argv.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
// The inverse for one argument: quotes it when needed so that SplitCommandLine gives it back.
std::string QuoteArgument(std::string_view argument);

struct ProcessHandle {
    int pid = -1;
    bool valid() const { return pid > 0; }
};

// Starts the program that the first argument names (a path, or a name searched in PATH).
// `workingDir` empty keeps the caller's. Invalid handle and last error set on failure.
ProcessHandle StartProcess(std::string_view commandLine, std::string_view workingDir = {});
// The reading end of a started program's standard output.
using ProcessOutput = std::intptr_t;
constexpr ProcessOutput kNoProcessOutput = -1;
// Starts like StartProcess, with the program's standard output going into a pipe whose reading
// end *output receives (kNoProcessOutput on failure); standard error stays the caller's.
ProcessHandle StartProcessWithOutput(std::string_view commandLine, ProcessOutput* output,
                                     std::string_view workingDir = {});
// The next bytes the program wrote, up to `size`, waiting until some arrive: their count, 0 once
// every writer closed the pipe (the program ended), -1 on failure.
int64_t ReadProcessOutput(ProcessOutput output, char* buffer, size_t size);
void CloseProcessOutput(ProcessOutput output);

// Waits up to `milliseconds` (UINT32_MAX: forever). The exit code, or nullopt on time-out (last
// error WAIT_TIMEOUT) or failure. A process ended by a signal reports 128 + the signal number.
std::optional<int> WaitForProcess(ProcessHandle process, uint32_t milliseconds = UINT32_MAX);

// Ends the process at once. Its exit code is `exitCode` where the system keeps one (Windows); a
// process killed this way on POSIX systems reports 128 + SIGKILL.
bool TerminateProcess(ProcessHandle process, uint32_t exitCode);
// Asks the process to end the way a user's session would (SIGTERM; a quit message to its threads
// on Windows): a program that listens runs its shutdown and exits on its own. False when the
// request could not be delivered (yet): the program may not have started listening.
bool RequestProcessStop(ProcessHandle process);

// Starts a program that runs on its own: nobody waits for it, and it never lingers as a finished
// child of this process. False with the last error set when it cannot start.
bool StartDetachedProcess(std::string_view commandLine, std::string_view workingDir = {});

// Ends process `pid` at once, as terminating it with `exitCode` would; this platform cannot choose
// the exit code of a killed process, so its parent sees it killed. Refuses ids below 1 and the
// caller's own (which would name a group or the caller). True when the process was ended.
bool TerminateProcessById(int pid, uint32_t exitCode);

// Makes a write past the process's file-size limit fail with an error (which callers report)
// instead of ending the whole process with a signal.
void IgnoreFileSizeLimitSignal();

// The id of this process, and of the process that started it (0 when the system cannot tell).
int CurrentProcessId();
int ParentProcessId();

// Names (file names without folders) of the running processes, from /proc.
std::vector<std::string> ListProcessNames();

// The running processes with their ids and names (as ListProcessNames), in /proc order.
struct ProcessEntry {
    int pid = 0;
    std::string name;
};
std::vector<ProcessEntry> ListProcesses();

} // namespace platform
