// Links build/skin.zip into the program and registers it as resource SKIN/129 before main runs.
#include <cstdint>
#include <span>

#include "platform/Module.h"
#include "ui/skin/SkinArchive.h"

asm(".section .rodata\n"
    ".balign 16\n"
    ".global vigil_skin_zip_begin\n"
    "vigil_skin_zip_begin:\n"
    ".incbin \"" VIGIL_SKIN_ZIP "\"\n"
    ".global vigil_skin_zip_end\n"
    "vigil_skin_zip_end:\n"
    ".previous\n");

extern "C" const std::uint8_t vigil_skin_zip_begin[];
extern "C" const std::uint8_t vigil_skin_zip_end[];

namespace {
[[maybe_unused]] const bool gRegistered = [] {
    platform::RegisterResource(
        ui::kSkinResourceType, ui::kSkinResourceId,
        std::span<const std::uint8_t>(vigil_skin_zip_begin, vigil_skin_zip_end));
    return true;
}();
} // namespace
