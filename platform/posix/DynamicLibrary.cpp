#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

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

} // namespace platform
