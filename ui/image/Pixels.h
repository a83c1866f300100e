#pragma once
// Whole-buffer pixel operations: row reversal, fills and the one blend every composite uses.
#include <cstdint>

#include "ui/image/Rect.h"

namespace ui {

// Swaps row i with row height - 1 - i.
void FlipRows(std::uint32_t* pixels, int width, int height);

void FillAll(std::uint32_t* pixels, int width, int height, std::uint32_t argb);

// Fills `rect` (top-down coordinates) of a bottom-up buffer, clipped to the buffer.
void FillRect(std::uint32_t* pixels, int width, int height, const Rect& rect, std::uint32_t argb);

// Each colour channel (under * (255 - a) + over * a) / 255, truncated; the result is opaque.
inline std::uint32_t BlendPixel(std::uint32_t under, std::uint32_t over, std::uint32_t a) {
    auto channel = [&](int shift) {
        std::uint32_t u = (under >> shift) & 0xFF;
        std::uint32_t o = (over >> shift) & 0xFF;
        return ((u * (255 - a) + o * a) / 255) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

} // namespace ui
