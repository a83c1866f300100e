#pragma once
// Resources registered at run time (the blocks linked into the program, or a test's own), shared
// by the backends; RegisterResource of Module.h fills it. Internal to the platform layer.
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// The block registered under `type` and `id`; empty when none is.
std::span<const std::uint8_t> FindRegisteredResource(std::string_view type, int id);

} // namespace platform
