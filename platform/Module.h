#pragma once
// The running program: its own path, and the resources linked into it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Full path of the running executable, and its folder (without a trailing separator).
std::string GetExecutablePath();
std::string GetExecutableDir();

// Opaque module instance handle passed to the entry point and used to create windows.
using ModuleHandle = std::uintptr_t;
ModuleHandle GetModuleHandle();

// Resources of the own module: a (type, id) pair names a block of bytes linked into the program.
// The build registers them from a generated source file; a lookup that finds nothing is empty.
void RegisterResource(std::string_view type, int id, std::span<const std::uint8_t> bytes);
std::span<const std::uint8_t> FindResource(std::string_view type, int id);

} // namespace platform
