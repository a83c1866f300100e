#pragma once
// The drawing objects the window host composes with: a context, image objects, pictures (a
// nine-grid scaled into a buffer of their own) and the surface they are rendered onto.
#include <cstdint>
#include <memory>

#include "ui/image/Canvas.h"
#include "ui/image/Image.h"
#include "ui/image/NineGrid.h"

namespace ui {

// A target of rendering: the pixels of a device context (a window's back buffer or a bitmap),
// which keeps its bottom row first.
using Surface = Canvas;

// The factory that pictures are made in. It holds no state of its own on this platform; it
// exists so that every picture names the context it was made for, as the host's code expects.
class DrawingContext {};

// An image handed to the drawing layer: a private copy of the pixels, row 0 at the top.
class ImageObject {
public:
    ImageObject(int width, int height, const std::uint32_t* pixels);

    const Image& image() const { return image_; }

private:
    Image image_;
};

// A nine-grid of an image object, painted into a buffer of the picture's own size and then
// rendered at the picture's position.
class Picture {
public:
    Picture(int x, int y, int width, int height, const NineGridDescriptor& grid, int mode);

    // Paints the grid scaled to (x, y, width, height) of the picture, replacing what was there.
    void Paint(int x, int y, int width, int height);
    // Composites the painted buffer onto the surface at the picture's position with per-pixel
    // alpha (straight alpha "over"): a transparent surface pixel takes the picture's pixel as it
    // is, an opaque one is blended.
    void Render(const Surface& surface) const;

    int x() const { return x_; }
    int y() const { return y_; }
    const Image& pixels() const { return pixels_; }

private:
    int x_ = 0;
    int y_ = 0;
    NineGridDescriptor grid_;
    int mode_ = kScaleStretch;
    Image pixels_; // top-down
};

std::unique_ptr<DrawingContext> CreateDrawingContext();
std::unique_ptr<ImageObject> CreateImageObject(int width, int height, const std::uint32_t* pixels);
// Nothing when the descriptor is refused (no image, negative sizes, a grid beyond the image) or
// the size is not positive. The image object named by the descriptor must outlive the picture.
std::unique_ptr<Picture> CreatePicture(DrawingContext& context, int x, int y, int width, int height,
                                       const NineGridDescriptor& grid, int mode);
void PaintPicture(Picture& picture, int x, int y, int width, int height);
void RenderPicture(const Picture& picture, const Surface& surface);

template <class T> void ReleaseObject(std::unique_ptr<T>& object) {
    object.reset();
}

} // namespace ui
