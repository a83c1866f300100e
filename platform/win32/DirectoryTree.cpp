// Removing a folder tree. Links and junctions (reparse points) are removed as links and never
// entered, so nothing planted inside can make the deletion reach outside the tree.
#include "platform/DirectoryTree.h"

#include <string>

#include "platform/LastError.h"
#include "platform/win32/Windows.h"

namespace platform {

namespace {
bool RemoveTree(const std::wstring& path, DWORD attrs) {
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) && !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
        bool ok = true;
        WIN32_FIND_DATAW entry{};
        HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                ok &= RemoveTree(path + L"\\" + name, entry.dwFileAttributes);
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        return RemoveDirectoryW(path.c_str()) != 0 && ok;
    }
    if (attrs & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY);
    // A link to a folder is a folder entry of its own; removing it leaves its target alone.
    return (attrs & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) != 0
                                              : DeleteFileW(path.c_str()) != 0;
}
} // namespace

bool DeleteDirectoryTree(std::string_view path) {
    std::wstring wide = win32::WidePath(path);
    while (wide.size() > 3 && (wide.back() == L'\\'))
        wide.pop_back();
    DWORD attrs = GetFileAttributesW(wide.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) {
        DWORD err = ::GetLastError();
        return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
    }
    return RemoveTree(wide, attrs);
}

} // namespace platform
