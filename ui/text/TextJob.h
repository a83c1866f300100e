#pragma once
// One text drawing into a pixel buffer.
#include <cstdint>
#include <string>

#include "ui/image/Rect.h"

namespace ui {

// Style bit that selects bold (weight 700); no other bit has an effect.
inline constexpr int kFontStyleBold = 2;
// Longest face name that reaches the font engine.
inline constexpr std::size_t kMaxFaceChars = 31;

struct TextJob {
    std::uint32_t reserved[2] = {0, 0};
    Rect box;                // in pixels of the destination image, top-down
    int charSpacing = 0;     // carried, not used by the drawing
    int rowSpacing = 0;      // added between lines of flowing text
    int align = 0;           // carried, not used by the drawing
    std::uint32_t color = 0; // 0xAARRGGBB, alpha ignored
    int fontSize = 9;        // points
    int style = 0;
    std::u16string face;
    std::uint32_t background = 0; // 0: drawn over the destination's own pixels
    std::u16string text;          // a line feed ends a line in flowing mode
};

} // namespace ui
