#pragma once
// Putting one picture into another: copied, or blended by the source's own alpha.
#include <cstdint>

namespace ui {

// Puts the region of the top-down source (sw x sh) that starts at (sx, sy) at (dx, dy) of the
// destination (dw x dh, addressed bottom-up when `bottomUp`), clipped to both buffers. With
// `copy` pixels are copied; otherwise each source pixel with alpha above 0 is blended over the
// destination with BlendPixel and pixels with alpha 0 are skipped. Returns 0 and draws nothing
// when (dx, dy) lies outside the destination or (sx, sy) outside the source, else 1.
int PutImage(std::uint32_t* dst, int dx, int dy, int dw, int dh, const std::uint32_t* src, int sx,
             int sy, int sw, int sh, bool bottomUp, bool copy);

// The same with the region further limited to cw x ch.
int PutImagePart(std::uint32_t* dst, int dx, int dy, int dw, int dh, const std::uint32_t* src,
                 int sx, int sy, int sw, int sh, int cw, int ch, bool bottomUp, bool copy);

} // namespace ui
