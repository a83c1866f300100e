#pragma once
// JPEG images through libjpeg, from memory, scanline by scanline, rows top-down.
#include <cstdint>
#include <span>

#include "ui/image/Image.h"

namespace ui {

// Three-component images become 0xFFRRGGBB. Other component counts (grey, CMYK), any library
// error and damaged data that the library only warns about yield nothing.
Image DecodeJpeg(std::span<const std::uint8_t> bytes);

} // namespace ui
