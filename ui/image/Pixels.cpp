#include "ui/image/Pixels.h"

#include "ui/image/Canvas.h"

namespace ui {

// Adapters of the pixel operations' raw-buffer forms over the canvas.

void FlipRows(std::uint32_t* pixels, int width, int height) {
    FlipRows(Canvas{pixels, width, height});
}

void FillAll(std::uint32_t* pixels, int width, int height, std::uint32_t argb) {
    Fill(Canvas{pixels, width, height}, argb);
}

void FillRect(std::uint32_t* pixels, int width, int height, const Rect& rect, std::uint32_t argb) {
    Fill(Canvas{pixels, width, height, RowOrder::BottomUp}, rect, argb);
}

} // namespace ui
