/*
 * Maps the platform's file API onto Win32 calls. Each function widens its UTF-8 path with
 * win32::WidePath and turns the system's result into a bool or an optional, leaving the reason in
 * the thread's last error. Some cases the system would accept, such as a folder given where a file
 * is expected, are refused here with an error number set before returning. The reading and writing
 * functions hold their handles in FileHandle, which closes them when its scope ends.
 */
#include "platform/Files.h"

#include <algorithm>

#include "platform/LastError.h"
#include "platform/win32/Windows.h"

namespace platform {

std::string NativePath(std::string_view path) {
    // The system accepts both separators; the program's paths keep the form they were given.
    return std::string(path);
}

uint32_t GetFileAttributes(std::string_view path) {
    return GetFileAttributesW(win32::WidePath(path).c_str());
}

bool PathExists(std::string_view path) {
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(std::string_view path) {
    uint32_t a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<uint64_t> GetFileSize(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win32::WidePath(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    // The size comes as two 32-bit halves: a high part of 1 and a low part of 16 give 4294967312
    // bytes.
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool SetExecutable(std::string_view path) {
    // Any file may be run here; the call only checks that the file is there.
    DWORD attrs = GetFileAttributesW(win32::WidePath(path).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return false;
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

bool CreateDirectory(std::string_view path) {
    return CreateDirectoryW(win32::WidePath(path).c_str(), nullptr) != 0;
}

bool RemoveDirectory(std::string_view path) {
    return RemoveDirectoryW(win32::WidePath(path).c_str()) != 0;
}

bool DeleteFile(std::string_view path) {
    return DeleteFileW(win32::WidePath(path).c_str()) != 0;
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    return CopyFileW(win32::WidePath(from).c_str(), win32::WidePath(to).c_str(),
                     failIfExists ? TRUE : FALSE) != 0;
}

namespace {
// The system's own text for an error number, without its line end.
std::string ErrorText(DWORD code) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its pointer
    // through the address passed, which is why that address is cast. LocalFree releases it
    // afterwards.
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n ? win32::Narrow(std::wstring_view(text, n)) : std::string{};
    if (text)
        LocalFree(text);
    // Trailing line ends, spaces and full stops are cut, so "Text.\r\n" becomes "Text". A code the
    // system has no text for gives "error " followed by its number.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}
} // namespace

bool CreateParentFolders(std::string_view path, std::string* failedAt, std::string* reason) {
    // Each separator ends one ancestor folder, and these are checked or created in order from the
    // root; the part after the last separator is never made. For "C:\a\b\f.txt" the prefixes are
    // "C:" (skipped), "C:\a" and "C:\a\b".
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\' && path[i] != '/')
            continue;
        std::string prefix(path.substr(0, i));
        // The root of an absolute path, a drive ("C:") or a share's leading separators.
        if (prefix.empty() || (prefix.size() == 2 && prefix[1] == ':') ||
            prefix.find_first_not_of("\\/") == std::string::npos)
            continue;
        DWORD err = ERROR_SUCCESS;
        std::wstring wide = win32::WidePath(prefix);
        DWORD attrs = GetFileAttributesW(wide.c_str());
        // A prefix that exists as a file stops the walk with ERROR_DIRECTORY. A query failure
        // other than not-found is kept as it is, and only a missing prefix is created.
        if (attrs != INVALID_FILE_ATTRIBUTES)
            err = (attrs & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_SUCCESS : ERROR_DIRECTORY;
        else if (DWORD why = ::GetLastError(); why != ERROR_FILE_NOT_FOUND)
            err = why;
        else if (!CreateDirectoryW(wide.c_str(), nullptr) &&
                 ::GetLastError() != ERROR_ALREADY_EXISTS) // another process made it first
            err = ::GetLastError();
        // Only the first failing prefix is reported. The error number is set after ErrorText so
        // that it is the last error the caller reads.
        if (err != ERROR_SUCCESS) {
            if (failedAt)
                *failedAt = prefix;
            if (reason)
                *reason = ErrorText(err);
            ::SetLastError(err);
            return false;
        }
    }
    return true;
}

bool MoveFile(std::string_view from, std::string_view to) {
    // Like rename on the other platform: an existing target is replaced.
    return MoveFileExW(win32::WidePath(from).c_str(), win32::WidePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

namespace {
// Closes a file handle at the end of its scope.
struct FileHandle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~FileHandle() {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};
} // namespace

std::optional<std::string> ReadWholeFile(std::string_view path) {
    FileHandle f;
    f.h = CreateFileW(win32::WidePath(path).c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f.h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string data;
    char buffer[1 << 14];
    // Reads 16 KiB at a time until ReadFile answers zero bytes. An empty file therefore gives an
    // empty string, not nullopt.
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(f.h, buffer, sizeof buffer, &n, nullptr)) {
            ::SetLastError(ERROR_READ_FAULT);
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    return data;
}

bool WriteFileAtomically(std::string_view path, std::string_view bytes) {
    std::wstring target = win32::WidePath(path);
    // The temporary name adds the process id to the target's name. Two processes writing one path
    // then use separate files, both in the target's folder.
    std::wstring temp = target + L".tmp." + std::to_wstring(::GetCurrentProcessId());
    {
        FileHandle f;
        f.h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f.h == INVALID_HANDLE_VALUE)
            return false;
        size_t done = 0;
        while (done < bytes.size()) {
            // At most 1 GiB goes to each call, as WriteFile takes a DWORD count. A write of zero
            // bytes counts as failure, so each pass of the loop advances.
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
            DWORD written = 0;
            if (!WriteFile(f.h, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
                DWORD err = ::GetLastError();
                // The handle is closed before DeleteFileW because it was opened without delete
                // sharing. Clearing f.h stops the guard from closing it a second time.
                CloseHandle(f.h);
                f.h = INVALID_HANDLE_VALUE;
                DeleteFileW(temp.c_str());
                ::SetLastError(err);
                return false;
            }
            done += written;
        }
        if (!FlushFileBuffers(f.h)) {
            DWORD err = ::GetLastError();
            CloseHandle(f.h);
            f.h = INVALID_HANDLE_VALUE;
            DeleteFileW(temp.c_str());
            ::SetLastError(err);
            return false;
        }
    }
    // The scope above has already closed the temporary file before this rename. On failure the
    // temporary file is deleted and the rename's error is restored.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DWORD err = ::GetLastError();
        DeleteFileW(temp.c_str());
        ::SetLastError(err);
        return false;
    }
    return true;
}

bool AppendToFile(std::string_view path, std::string_view bytes) {
    // WriteFile takes a DWORD length in one call, so larger buffers are refused rather than cut.
    if (bytes.size() > MAXDWORD) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Append-only access: the system moves every write to the end of the file.
    FileHandle f;
    f.h = CreateFileW(win32::WidePath(path).c_str(), FILE_APPEND_DATA,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f.h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    if (!WriteFile(f.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return false;
    if (written != bytes.size()) {
        ::SetLastError(ERROR_HANDLE_DISK_FULL);
        return false;
    }
    return true;
}

std::string CurrentDirectory() {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return {};
    std::wstring folder(needed, L'\0');
    DWORD length = GetCurrentDirectoryW(needed, folder.data());
    // The second call answers the length without the terminator. A length at or past the buffer
    // size means more room was needed than the first call reported.
    if (length == 0 || length >= needed)
        return {};
    folder.resize(length);
    return win32::Narrow(folder);
}

} // namespace platform
