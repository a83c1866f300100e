#pragma once
// PNG images through libpng, from memory, rows top-down.
#include <cstdint>
#include <span>

#include "ui/image/Image.h"

namespace ui {

// Palettes expanded, grey below 8 bits widened, transparency chunks turned into alpha, 16-bit
// samples cut to 8. RGBA becomes 0xAARRGGBB, RGB gets alpha 255, grey is repeated into red,
// green and blue (alpha 255, or the image's own alpha). Any library error yields nothing.
Image DecodePng(std::span<const std::uint8_t> bytes);

} // namespace ui
