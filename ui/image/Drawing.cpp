#include "ui/image/Drawing.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ui {

namespace {

// Straight-alpha "over" of one pixel.
std::uint32_t Over(std::uint32_t under, std::uint32_t over) {
    const std::uint32_t sa = over >> 24, da = under >> 24;
    if (da == 0 || sa == 255)
        return over;
    if (sa == 0)
        return under;
    const std::uint32_t weight = da * (255 - sa) / 255; // the under pixel's share, 0..255
    const std::uint32_t outA = sa + weight;
    auto channel = [&](int shift) {
        std::uint32_t s = (over >> shift) & 0xFF, d = (under >> shift) & 0xFF;
        return ((s * sa + d * weight + outA / 2) / outA) << shift;
    };
    return (outA << 24) | channel(16) | channel(8) | channel(0);
}

} // namespace

ImageObject::ImageObject(int width, int height, const std::uint32_t* pixels)
    : m_image(MakeImage(width, height)) {
    if (pixels && !m_image.empty())
        std::memcpy(m_image.pixels.data(), pixels, m_image.pixels.size() * sizeof *pixels);
}

Picture::Picture(int x, int y, int width, int height, const NineGridDescriptor& grid, int mode)
    : m_x(x), m_y(y), m_grid(grid), m_mode(mode), m_pixels(MakeImage(width, height)) {}

void Picture::Paint(int x, int y, int width, int height) {
    PaintNineGrid(m_grid, m_mode, m_pixels.pixels.data(), m_pixels.width, m_pixels.height,
                  Rect{x, y, x + width, y + height});
}

void Picture::Render(Surface& surface) const {
    if (!surface.pixels)
        return;
    for (int row = 0; row < m_pixels.height; ++row) {
        const int y = m_y + row;
        if (y < 0 || y >= surface.height)
            continue;
        const int line = surface.bottomUp ? surface.height - 1 - y : y;
        std::uint32_t* dst = surface.pixels + std::size_t(line) * surface.width;
        const std::uint32_t* src = m_pixels.pixels.data() + std::size_t(row) * m_pixels.width;
        const int from = std::max(0, -m_x), to = std::min(m_pixels.width, surface.width - m_x);
        for (int col = from; col < to; ++col)
            dst[m_x + col] = Over(dst[m_x + col], src[col]);
    }
}

std::unique_ptr<DrawingContext> CreateDrawingContext() {
    return std::make_unique<DrawingContext>();
}

std::unique_ptr<ImageObject> CreateImageObject(int width, int height, const std::uint32_t* pixels) {
    auto object = std::make_unique<ImageObject>(width, height, pixels);
    if (object->image().empty())
        return nullptr;
    return object;
}

std::unique_ptr<Picture> CreatePicture(DrawingContext&, int x, int y, int width, int height,
                                       const NineGridDescriptor& grid, int mode) {
    if (width <= 0 || height <= 0 || !IsGridValid(grid))
        return nullptr;
    return std::make_unique<Picture>(x, y, width, height, grid, mode);
}

void PaintPicture(Picture& picture, int x, int y, int width, int height) {
    picture.Paint(x, y, width, height);
}

void RenderPicture(const Picture& picture, Surface& surface) {
    picture.Render(surface);
}

} // namespace ui
