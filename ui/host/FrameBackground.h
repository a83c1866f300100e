#pragma once
// The frame background from the layout's [Frame] section.
#include <string_view>

namespace ui {

class SkinFrame;

// Loads the [Frame] image (a PNG has its rows reversed so that every background is bottom-up,
// as BMP decodes), sets the grid cx1..cy3 when cx1 and cy1 are both non-zero (repeat 1 tiles),
// and installs it with the border offsets. Returns 0 without an image, else 1.
int SetFrameBackground(SkinFrame* frame, std::u16string_view path, int borderw, int borderh);

} // namespace ui
