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
    : image_(MakeImage(width, height)) {
    if (pixels && !image_.empty())
        std::memcpy(image_.pixels.data(), pixels, image_.pixels.size() * sizeof *pixels);
}

Picture::Picture(int x, int y, int width, int height, const NineGridDescriptor& grid, int mode)
    : x_(x), y_(y), grid_(grid), mode_(mode), pixels_(MakeImage(width, height)) {}

void Picture::Paint(int x, int y, int width, int height) {
    PaintNineGrid(grid_, mode_, pixels_.pixels.data(), pixels_.width, pixels_.height,
                  Rect{x, y, x + width, y + height});
}

void Picture::Render(Surface& surface) const {
    if (!surface.pixels)
        return;
    for (int row = 0; row < pixels_.height; ++row) {
        const int y = y_ + row;
        if (y < 0 || y >= surface.height)
            continue;
        const int line = surface.bottomUp ? surface.height - 1 - y : y;
        std::uint32_t* dst = surface.pixels + std::size_t(line) * surface.width;
        const std::uint32_t* src = pixels_.pixels.data() + std::size_t(row) * pixels_.width;
        const int from = std::max(0, -x_), to = std::min(pixels_.width, surface.width - x_);
        for (int col = from; col < to; ++col)
            dst[x_ + col] = Over(dst[x_ + col], src[col]);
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
