#pragma once
// The dynamic loader, reduced to the two calls the device-library binding needs.
#include <string>

namespace platform {

// Loads the library at this path; null on failure with the loader's message in *error.
void* OpenDynamicLibrary(const std::string& path, std::string* error);
// The address of an exported symbol, or null when the library does not export it.
void* FindExport(void* library, const char* name);

} // namespace platform
