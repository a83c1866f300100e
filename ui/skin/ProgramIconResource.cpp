// Links the program's icon (skin/ProgramIcon, 32 x 32 PNG) into the program and registers it as
// resource "ICON"/107, the icon of the frame windows and the tray, before main runs.
#include <cstdint>
#include <span>

#include "platform/Module.h"
#include "ui/skin/ProgramIcon.h"

asm(".section .rodata\n"
    ".balign 16\n"
    ".global vigil_program_icon_begin\n"
    "vigil_program_icon_begin:\n"
    ".incbin \"" VIGIL_PROGRAM_ICON "\"\n"
    ".global vigil_program_icon_end\n"
    "vigil_program_icon_end:\n"
    ".previous\n");

extern "C" const std::uint8_t vigil_program_icon_begin[];
extern "C" const std::uint8_t vigil_program_icon_end[];

namespace {
[[maybe_unused]] const bool gRegistered = [] {
    platform::RegisterResource(
        ui::kProgramIconResourceType, ui::kProgramIconResourceId,
        std::span<const std::uint8_t>(vigil_program_icon_begin, vigil_program_icon_end));
    return true;
}();
} // namespace
