#include "platform/DirectoryTree.h"

#include <string>

#include "platform/LastError.h"
#include "platform/win32/Windows.h"

namespace platform {

namespace {

// Deletes what is inside `folder` (a wide path without a trailing separator), then the folder.
// Links and junctions (reparse points) are removed as entries of their own and never entered.
bool DeleteTree(const std::wstring& folder) {
    bool ok = true;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder + L"\\" + name;
            DWORD attributes = entry.dwFileAttributes;
            if (attributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                    ok = RemoveDirectoryW(path.c_str()) && ok; // the link, not its target
                else
                    ok = DeleteTree(path) && ok;
            } else {
                ok = DeleteFileW(path.c_str()) && ok;
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    return RemoveDirectoryW(folder.c_str()) && ok;
}

} // namespace

bool DeleteDirectoryTree(std::string_view path) {
    std::wstring wide = win32::WidePath(path);
    while (wide.size() > 1 && (wide.back() == L'\\' || wide.back() == L'/'))
        wide.pop_back();
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return true; // nothing there
        SetLastError(error);
        return false;
    }
    bool ok;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        ok = DeleteFileW(wide.c_str());
    else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        ok = RemoveDirectoryW(wide.c_str()); // a link at the path itself goes, its target stays
    else
        ok = DeleteTree(wide);
    if (!ok)
        SetLastError(::GetLastError());
    return ok;
}

} // namespace platform
