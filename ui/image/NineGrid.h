#pragma once
// The nine-grid: a source region cut into 3 x 3 cells whose corners keep their size while the
// edges and the centre fill the rest of the target, stretched or tiled.
#include <cstdint>

#include "ui/image/Image.h"
#include "ui/image/Rect.h"

namespace ui {

// Scaling mode bits. Bit 1 is always set; 0x100 tiles horizontally enlarged or reduced cells
// instead of stretching them, 0x200 does the same vertically.
inline constexpr int kScaleStretch = 0x1;
inline constexpr int kScaleTileX = 0x100;
inline constexpr int kScaleTileY = 0x200;
inline constexpr int kScaleControl = kScaleStretch | kScaleTileX;

// Widths of the left, middle and right columns and heights of the top, middle and bottom rows.
struct NineGridSizes {
    int cx1 = 0;
    int cy1 = 0;
    int cx2 = 0;
    int cy2 = 0;
    int cx3 = 0;
    int cy3 = 0;
};

struct NineGridDescriptor {
    const Image* image = nullptr;
    int offsetX = 0; // the frame's borderw and borderh; 0 for controls
    int offsetY = 0;
    NineGridSizes sizes;
};

// Thirds of a w x h image: the middle column and row take the remainder.
NineGridSizes DefaultGrid(int width, int height);

// Whether the descriptor names an image and a grid of non-negative sizes that fits in it beside
// the offset.
bool IsGridValid(const NineGridDescriptor& grid);

// Draws the grid's region scaled to `target` into a top-down buffer of width x height, clipped
// to the buffer. Cells are copied, never blended, in the order top-left, top-right, bottom-left,
// bottom-right, top, bottom, left, right, centre. Corners are never scaled (cut when the target
// is smaller than two corners); stretching samples nearest-neighbour with 16.16 steps; tiling
// starts at each cell's origin. A region without corners (cx1 + cx3 + cy1 + cy3 == 0) is one
// cell, stretched whole. The descriptor must be valid.
void PaintNineGrid(const NineGridDescriptor& grid, int mode, std::uint32_t* pixels, int width,
                   int height, const Rect& target);

} // namespace ui
