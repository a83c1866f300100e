/*
 * Adapts raw buffers to canvases and leaves the clipping, row order and copy-or-blend choice to
 * Put.
 */
#include "ui/image/PutImage.h"

#include "ui/image/Canvas.h"

namespace ui {

int PutImagePart(std::uint32_t* dst, int dx, int dy, int dw, int dh, const std::uint32_t* src,
                 int sx, int sy, int sw, int sh, int cw, int ch, bool bottomUp, bool copy) {
    // Only the starting points are checked; a region running past either buffer is clipped by Put.
    if (!dst || !src || dx < 0 || dy < 0 || dx >= dw || dy >= dh)
        return 0;
    if (sx < 0 || sy < 0 || sx >= sw || sy >= sh)
        return 0;
    const Canvas to{dst, dw, dh, bottomUp ? RowOrder::BottomUp : RowOrder::TopDown};
    const ConstCanvas from{src, sw, sh};
    Put(to, dx, dy, from, Rect{sx, sy, sx + cw, sy + ch}, copy ? PutMode::Copy : PutMode::Blend);
    return 1;
}

int PutImage(std::uint32_t* dst, int dx, int dy, int dw, int dh, const std::uint32_t* src, int sx,
             int sy, int sw, int sh, bool bottomUp, bool copy) {
    // Passing sw x sh as the limit lets the region run to the source's edge.
    return PutImagePart(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, sw, sh, bottomUp, copy);
}

} // namespace ui
