#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include "platform/Files.h"
#include "platform/LastError.h"

namespace platform {

void* OpenDynamicLibrary(const std::string& path, std::string* error) {
    // Local symbols: each library is reached through its own handle, never by global lookup.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && error) {
        const char* message = dlerror();
        *error = message ? message : "unknown loader error";
    }
    return library;
}

void* FindExport(void* library, const char* name) {
    return dlsym(library, name);
}

void* LoadLibraryFromSearchPath(std::string_view fileName, std::string_view searchPath,
                                std::string* triedPath, std::string* error) {
    // The callers build search paths the Windows way with ';'; what they keep of the inherited
    // PATH uses this platform's ':'. Both separate entries here.
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find_first_of(";:", start);
        if (end == std::string_view::npos)
            end = searchPath.size();
        std::string folder = NativePath(searchPath.substr(start, end - start));
        start = end + 1;
        if (folder.empty())
            continue;
        if (folder.back() != '/')
            folder += '/';
        std::string candidate = folder + std::string(fileName);
        if (!PathExists(candidate) || IsDirectory(candidate))
            continue;
        std::string message;
        if (void* library = OpenDynamicLibrary(candidate, &message))
            return library;
        if (triedPath)
            *triedPath = candidate;
        if (error)
            *error = message;
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

} // namespace platform
