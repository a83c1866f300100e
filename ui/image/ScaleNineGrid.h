#pragma once
// Scaling a whole image through a nine-grid into a new buffer of the target size.
#include <cstdint>

#include "ui/image/Image.h"
#include "ui/image/NineGrid.h"

namespace ui {

// Returns a dw x dh buffer in the source's row order holding the sw x sh source scaled through
// `grid` (when `useGrid` is non-zero) or through thirds, mode kScaleControl. Nothing when the grid
// is refused or a size is not positive.
Image ScaleNineGrid(const std::uint32_t* source, int sw, int sh, int dw, int dh,
                    const NineGridSizes* grid, int useGrid);

} // namespace ui
