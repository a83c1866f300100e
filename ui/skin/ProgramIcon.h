#pragma once
// The program's own icon: a 32 x 32 PNG linked in as resource "ICON"/107 by whatever links
// vigil_skin_resource (decode it with ui::DecodePng). Its source and the 16 and 48 pixel
// renderings are in skin/ProgramIcon.
#include <string_view>

namespace ui {

inline constexpr std::string_view kProgramIconResourceType = "ICON";
inline constexpr int kProgramIconResourceId = 107;

} // namespace ui
