// Links the program's icon (skin/ProgramIcon, 32 x 32 PNG) into the program and registers it as
// resource "ICON"/107, the icon of the frame windows and the tray, before main runs.
#include <cstdint>
#include <span>

#include "platform/Module.h"
#include "ui/skin/ProgramIcon.h"

// The section directives differ between object formats: COFF has neither .previous nor
// .pushsection, so there the block switches back to the code section by name.
#ifdef _WIN32
#define VIGIL_ICON_SECTION ".section .rdata,\"dr\"\n"
#define VIGIL_ICON_SECTION_END ".text\n"
#else
#define VIGIL_ICON_SECTION ".section .rodata\n"
#define VIGIL_ICON_SECTION_END ".previous\n"
#endif

asm(VIGIL_ICON_SECTION ".balign 16\n"
                       ".global vigil_program_icon_begin\n"
                       "vigil_program_icon_begin:\n"
                       ".incbin \"" VIGIL_PROGRAM_ICON "\"\n"
                       ".global vigil_program_icon_end\n"
                       "vigil_program_icon_end:\n" VIGIL_ICON_SECTION_END);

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
