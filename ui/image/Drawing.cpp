/*
 * Implements the drawing objects over plain Image buffers: a Picture paints its nine-grid into its
 * own top-down buffer with Paint, then Render composites that buffer onto a surface. The free
 * functions only create, forward to or release these objects.
 */
#include "ui/image/Drawing.h"

#include <cstring>

namespace ui {

ImageObject::ImageObject(int width, int height, const std::uint32_t* pixels)
    : image_(MakeImage(width, height)) {
    // A null pixels pointer leaves the zeros from MakeImage; otherwise width * height words are
    // read from it.
    if (pixels && !image_.empty())
        std::memcpy(image_.pixels.data(), pixels, image_.pixels.size() * sizeof *pixels);
}

Picture::Picture(int x, int y, int width, int height, const NineGridDescriptor& grid, int mode)
    : x_(x), y_(y), grid_(grid), mode_(mode), pixels_(MakeImage(width, height)) {}

void Picture::Paint(int x, int y, int width, int height) {
    PaintNineGrid(grid_, mode_, pixels_.pixels.data(), pixels_.width, pixels_.height,
                  Rect{x, y, x + width, y + height});
}

void Picture::Render(const Surface& surface) const {
    Put(surface, x_, y_, CanvasOf(pixels_), PutMode::Over);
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
    // The context is not consulted; a refused grid or a non-positive size gives null instead of a
    // Picture.
    if (width <= 0 || height <= 0 || !IsGridValid(grid))
        return nullptr;
    return std::make_unique<Picture>(x, y, width, height, grid, mode);
}

void PaintPicture(Picture& picture, int x, int y, int width, int height) {
    picture.Paint(x, y, width, height);
}

void RenderPicture(const Picture& picture, const Surface& surface) {
    picture.Render(surface);
}

} // namespace ui
