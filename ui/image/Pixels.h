#pragma once
// Raw-buffer forms of the canvas operations (ui/image/Canvas.h), and the one blend every
// composite uses.
#include <cstdint>

#include "ui/image/Rect.h"

namespace ui {

// Swaps row i with row height - 1 - i.
void FlipRows(std::uint32_t* pixels, int width, int height);

void FillAll(std::uint32_t* pixels, int width, int height, std::uint32_t argb);

// Fills `rect` (top-down coordinates) of a bottom-up buffer, clipped to the buffer.
void FillRect(std::uint32_t* pixels, int width, int height, const Rect& rect, std::uint32_t argb);

// One channel of the blend: (under * (255 - a) + over * a) / 255, truncated. Text mixes its
// glyph coverage with it, one coverage per channel for subpixel smoothing.
inline std::uint32_t BlendChannel(std::uint32_t under, std::uint32_t over, std::uint32_t a) {
    const std::uint32_t x = under * (255 - a) + over * a;
    return (x + 1 + (x >> 8)) >> 8;
}

// Each colour channel (under * (255 - a) + over * a) / 255, truncated; the result is opaque.
// Red and blue travel together in two 16-bit lanes (each sum stays below 65536), and the exact
// division by 255 of a sum x below 65536 is (x + 1 + (x >> 8)) >> 8.
inline std::uint32_t BlendPixel(std::uint32_t under, std::uint32_t over, std::uint32_t a) {
    const std::uint32_t na = 255 - a;
    std::uint32_t rb = (under & 0x00FF00FFu) * na + (over & 0x00FF00FFu) * a;
    std::uint32_t g = ((under >> 8) & 0xFF) * na + ((over >> 8) & 0xFF) * a;
    rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    g = (g + 1 + (g >> 8)) >> 8;
    return 0xFF000000u | rb | (g << 8);
}

} // namespace ui
