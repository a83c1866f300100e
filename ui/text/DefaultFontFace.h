#pragma once
// The process-wide interface font face: chosen once at start-up by the operating system's major
// version, read by the builders wherever a layout's own FontName is not used.
#include <string>
#include <string_view>

namespace ui {

void SetDefaultFontFace(std::u16string_view face);
const std::u16string& DefaultFontFace();

} // namespace ui
