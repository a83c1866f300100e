#pragma once
// Windows bitmaps of 24 and 32 bits, rows in the file's order (bottom-up for the usual positive
// height).
#include <cstdint>
#include <span>

#include "ui/image/Image.h"

namespace ui {

// Reads the 14-byte file header and the 40-byte information header at their fixed offsets, then
// the pixels from byte 54. 32 bits are copied as they are (alpha kept); 24 bits become
// 0x00RRGGBB (alpha 0) from rows padded to 4 bytes. Nothing (an empty image) for a wrong
// signature, another bit count, a side that is not positive, or a header that promises more
// pixel bytes than the entry holds.
Image DecodeBmp(std::span<const std::uint8_t> bytes);

} // namespace ui
