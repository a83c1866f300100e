/*
 * Builds zero-filled buffers, multiplying the sides as size_t rather than int; any non-positive
 * side gives an empty image.
 */
#include "ui/image/Image.h"

namespace ui {

Image MakeImage(int width, int height) {
    Image image;
    if (width <= 0 || height <= 0)
        return image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return image;
}

} // namespace ui
