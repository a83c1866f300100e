#include "ui/image/Pixels.h"

#include <algorithm>
#include <cstddef>

namespace ui {

void FlipRows(std::uint32_t* pixels, int width, int height) {
    if (!pixels || width <= 0)
        return;
    for (int i = 0; i < height / 2; ++i)
        std::swap_ranges(pixels + std::size_t(i) * width, pixels + std::size_t(i + 1) * width,
                         pixels + std::size_t(height - 1 - i) * width);
}

void FillAll(std::uint32_t* pixels, int width, int height, std::uint32_t argb) {
    if (!pixels || width <= 0 || height <= 0)
        return;
    std::fill_n(pixels, std::size_t(width) * height, argb);
}

void FillRect(std::uint32_t* pixels, int width, int height, const Rect& rect, std::uint32_t argb) {
    if (!pixels)
        return;
    int left = std::max(rect.left, 0), right = std::min(rect.right, width);
    int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height);
    for (int y = top; y < bottom; ++y)
        std::fill(pixels + std::size_t(height - 1 - y) * width + left,
                  pixels + std::size_t(height - 1 - y) * width + right, argb);
}

} // namespace ui
