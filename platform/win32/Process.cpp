#include "platform/Process.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/LastError.h"
#include "platform/win32/Windows.h"

#include <tlhelp32.h> // needs the declarations above

namespace platform {

namespace {
// Process handles by id, from the start until the wait that reads the exit code: the handle
// keeps the ended process's exit code readable, however late the wait comes. Starts and waits
// happen on any worker thread: one lock over the map.
struct ProcessTable {
    std::mutex lock;
    std::map<int, HANDLE> handles;
};
ProcessTable& Processes() {
    static ProcessTable* table = new ProcessTable; // leaked: workers may wait during exit
    return *table;
}
} // namespace

namespace {

// Starts the program; `output`, when given, becomes its standard output (and must be inheritable).
ProcessHandle Create(std::string_view commandLine, std::string_view workingDir, HANDLE output) {
    std::vector<std::string> args = SplitCommandLine(commandLine);
    if (args.empty() || args[0].empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    // The command line goes to the system as given: the started program splits it itself.
    std::wstring line = win32::Wide(commandLine);
    std::wstring dir = win32::WidePath(workingDir);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (output) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, output ? TRUE : FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &startup, &info))
        return {};
    CloseHandle(info.hThread);
    int pid = static_cast<int>(info.dwProcessId);
    auto& t = Processes();
    std::lock_guard<std::mutex> guard(t.lock);
    if (auto it = t.handles.find(pid); it != t.handles.end())
        CloseHandle(it->second); // an id reused after an earlier start that was never waited for
    t.handles[pid] = info.hProcess;
    return ProcessHandle{pid};
}

} // namespace

ProcessHandle StartProcess(std::string_view commandLine, std::string_view workingDir) {
    return Create(commandLine, workingDir, nullptr);
}

ProcessHandle StartProcessWithOutput(std::string_view commandLine, ProcessOutput* output,
                                     std::string_view workingDir) {
    *output = kNoProcessOutput;
    // The pipe's writing end is inheritable until the program has started. One such start at a
    // time: a program started meanwhile by another of these calls would inherit this pipe too
    // and hold it open after our program ended.
    static std::mutex inheritLock;
    std::lock_guard<std::mutex> guard(inheritLock);
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return {};
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    ProcessHandle process = Create(commandLine, workingDir, writeEnd);
    DWORD error = ::GetLastError();
    CloseHandle(writeEnd);
    if (!process.valid()) {
        CloseHandle(readEnd);
        SetLastError(error);
        return process;
    }
    *output = reinterpret_cast<ProcessOutput>(readEnd);
    return process;
}

int64_t ReadProcessOutput(ProcessOutput output, char* buffer, size_t size) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    if (ReadFile(reinterpret_cast<HANDLE>(output), buffer, want, &got, nullptr))
        return got;
    // Every writer closed the pipe: the end of the output, not a failure.
    return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

void CloseProcessOutput(ProcessOutput output) {
    if (output != kNoProcessOutput)
        CloseHandle(reinterpret_cast<HANDLE>(output));
}

std::optional<int> WaitForProcess(ProcessHandle process, uint32_t milliseconds) {
    if (!process.valid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    // The wait uses a handle of its own, so another thread's wait may end and drop the table's
    // handle meanwhile.
    HANDLE handle = nullptr;
    {
        auto& t = Processes();
        std::lock_guard<std::mutex> guard(t.lock);
        if (auto it = t.handles.find(process.pid); it != t.handles.end())
            DuplicateHandle(GetCurrentProcess(), it->second, GetCurrentProcess(), &handle, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
    }
    if (!handle)
        handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                             static_cast<DWORD>(process.pid));
    if (!handle)
        return std::nullopt;
    DWORD wait = WaitForSingleObject(handle, milliseconds == UINT32_MAX ? INFINITE : milliseconds);
    std::optional<int> result;
    if (wait == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(handle, &code))
            result = static_cast<int>(code);
    } else if (wait == WAIT_TIMEOUT) {
        SetLastError(WAIT_TIMEOUT);
    }
    CloseHandle(handle);
    if (result) {
        auto& t = Processes();
        std::lock_guard<std::mutex> guard(t.lock);
        if (auto it = t.handles.find(process.pid); it != t.handles.end()) {
            CloseHandle(it->second);
            t.handles.erase(it);
        }
    }
    return result;
}

bool TerminateProcess(ProcessHandle process, uint32_t exitCode) {
    if (!process.valid())
        return false;
    HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(process.pid));
    if (!handle)
        return false;
    bool ok = ::TerminateProcess(handle, exitCode) != 0;
    CloseHandle(handle);
    return ok;
}

bool RequestProcessStop(ProcessHandle process) {
    // A quit message to every thread of the process that has a message queue.
    if (!process.valid())
        return false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    bool delivered = false;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == static_cast<DWORD>(process.pid))
            delivered |= PostThreadMessageW(entry.th32ThreadID, WM_QUIT, 0, 0) != 0;
    CloseHandle(snapshot);
    return delivered;
}

bool StartDetachedProcess(std::string_view commandLine, std::string_view workingDir) {
    ProcessHandle process = StartProcess(commandLine, workingDir);
    if (!process.valid())
        return false;
    // Nobody waits for it: its handle is dropped now, and the system forgets it when it ends.
    auto& t = Processes();
    std::lock_guard<std::mutex> guard(t.lock);
    if (auto it = t.handles.find(process.pid); it != t.handles.end()) {
        CloseHandle(it->second);
        t.handles.erase(it);
    }
    return true;
}

bool TerminateProcessById(int pid, uint32_t exitCode) {
    if (pid <= 0 || static_cast<DWORD>(pid) == ::GetCurrentProcessId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (!handle)
        return false;
    bool ok = ::TerminateProcess(handle, exitCode) != 0;
    CloseHandle(handle);
    return ok;
}

void IgnoreFileSizeLimitSignal() {
    // No such signal here: a write past a limit already fails with an error.
}

std::vector<ProcessEntry> ListProcesses() {
    std::vector<ProcessEntry> processes;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.szExeFile[0])
            processes.push_back(
                {static_cast<int>(entry.th32ProcessID), win32::Narrow(entry.szExeFile)});
    CloseHandle(snapshot);
    return processes;
}

std::vector<std::string> ListProcessNames() {
    std::vector<std::string> names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return names;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.szExeFile[0])
            names.push_back(win32::Narrow(entry.szExeFile));
    CloseHandle(snapshot);
    return names;
}

int CurrentProcessId() {
    return static_cast<int>(::GetCurrentProcessId());
}

int ParentProcessId() {
    // The system keeps the parent's id in each process entry (it may since have ended).
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    DWORD self = ::GetCurrentProcessId();
    int parent = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == self) {
            parent = static_cast<int>(entry.th32ParentProcessID);
            break;
        }
    CloseHandle(snapshot);
    return parent;
}

} // namespace platform
