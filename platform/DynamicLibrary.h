#pragma once
// The dynamic loader, reduced to the calls the device-library binding needs.
#include <string>
#include <string_view>

namespace platform {

// Loads the library at this path; null on failure with the loader's message in *error.
void* OpenDynamicLibrary(const std::string& path, std::string* error);
// The address of an exported symbol, or null when the library does not export it.
void* FindExport(void* library, const char* name);

// Loads the library file `fileName` from the first folder of `searchPath` that holds it. The
// entries are separated by ';' (and, on platforms whose PATH uses it, also by ':'); empty ones
// are skipped. On failure the result is null and the last error says why: ERROR_MOD_NOT_FOUND
// when no folder holds the file, ERROR_BAD_EXE_FORMAT when a file was found but did not load, in
// which case *triedPath and *error name the file and the loader's message.
void* LoadLibraryFromSearchPath(std::string_view fileName, std::string_view searchPath,
                                std::string* triedPath, std::string* error);

} // namespace platform
