#include "ui/image/PutImage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ui/image/Pixels.h"

namespace ui {

int PutImagePart(std::uint32_t* dst, int dx, int dy, int dw, int dh, const std::uint32_t* src,
                 int sx, int sy, int sw, int sh, int cw, int ch, bool bottomUp, bool copy) {
    if (!dst || !src || dx < 0 || dy < 0 || dx >= dw || dy >= dh)
        return 0;
    if (sx < 0 || sy < 0 || sx >= sw || sy >= sh)
        return 0;
    const int w = std::min({sw - sx, dw - dx, cw});
    const int h = std::min({sh - sy, dh - dy, ch});
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* s = src + std::size_t(sy + y) * sw + sx;
        const int row = bottomUp ? dh - 1 - (dy + y) : dy + y;
        std::uint32_t* d = dst + std::size_t(row) * dw + dx;
        if (copy) {
            std::memcpy(d, s, std::size_t(std::max(w, 0)) * sizeof *d);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = s[x] >> 24;
            if (a == 255)
                d[x] = s[x]; // what the blend gives at full alpha, without the arithmetic
            else if (a != 0)
                d[x] = BlendPixel(d[x], s[x], a);
        }
    }
    return 1;
}

int PutImage(std::uint32_t* dst, int dx, int dy, int dw, int dh, const std::uint32_t* src, int sx,
             int sy, int sw, int sh, bool bottomUp, bool copy) {
    return PutImagePart(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, sw, sh, bottomUp, copy);
}

} // namespace ui
