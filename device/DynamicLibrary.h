#pragma once
// The dynamic loader, reduced to the two calls the binding needs. The only place in the device
// layer that speaks to the loader directly.
#include <string>

namespace device {

// Loads the library at this path; null on failure with the loader's message in *error.
void* OpenDynamicLibrary(const std::string& path, std::string* error);
// The address of an exported symbol, or null when the library does not export it.
void* FindExport(void* library, const char* name);

} // namespace device
