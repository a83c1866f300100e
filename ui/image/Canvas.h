#pragma once
// The one drawing surface of the toolkit: a view of a pixel buffer that knows its row order.
// Every put, fill, copy and text draw of ui/ goes through it, so clipping and the bottom-up
// addressing live here and nowhere else.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "ui/image/Image.h"
#include "ui/image/Rect.h"

namespace ui {

// Where row 0 of the buffer lies: at the top (control images, decoded PNG and JPEG) or at the
// bottom (the frame's back buffer and background, decoded BMP), as in a bottom-up bitmap.
enum class RowOrder : std::uint8_t { TopDown, BottomUp };

// A view: it never owns the pixels. `Pixel` is std::uint32_t or const std::uint32_t.
template <class Pixel> struct BasicCanvas {
    Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    RowOrder order = RowOrder::TopDown;

    bool empty() const { return !pixels || width <= 0 || height <= 0; }
    Rect Bounds() const { return {0, 0, width, height}; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Row y counted from the top, whatever the buffer's order.
    Pixel* Row(int y) const {
        const int line = order == RowOrder::TopDown ? y : height - 1 - y;
        return pixels + std::size_t(line) * std::size_t(width);
    }
    Pixel& At(int x, int y) const { return Row(y)[x]; }

    operator BasicCanvas<const std::uint32_t>() const requires(!std::is_const_v<Pixel>) {
        return {pixels, width, height, order};
    }
};

using Canvas = BasicCanvas<std::uint32_t>;
using ConstCanvas = BasicCanvas<const std::uint32_t>;

inline Canvas CanvasOf(Image& image, RowOrder order = RowOrder::TopDown) {
    return {image.pixels.empty() ? nullptr : image.pixels.data(), image.width, image.height, order};
}
inline ConstCanvas CanvasOf(const Image& image, RowOrder order = RowOrder::TopDown) {
    return {image.pixels.empty() ? nullptr : image.pixels.data(), image.width, image.height, order};
}

// How a put combines a source pixel with the destination pixel under it.
enum class PutMode : std::uint8_t {
    Copy,  // replaced
    Blend, // BlendPixel by the source's alpha; alpha 0 is skipped; the result is opaque
    Over,  // straight-alpha "over": onto a transparent pixel the source is copied as it is,
           // onto an opaque one it is blended as Blend does, in between the alphas combine
};

// The intersection of two rectangles; empty (zero size) when they do not meet.
Rect Intersect(const Rect& a, const Rect& b);
inline bool IsEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline Rect Offset(const Rect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// A put after clipping: `size` pixels from (sx, sy) of the source to (dx, dy) of the destination.
struct ClippedPut {
    int dx = 0, dy = 0, sx = 0, sy = 0, width = 0, height = 0;
};

// Clips the source region `part` put with its top-left at (dx, dy) to both canvases. Nothing
// when no pixel remains.
std::optional<ClippedPut> ClipPut(const Rect& destination, int dx, int dy, const Rect& source,
                                  Rect part);

// Puts the region `part` of `src` with its top-left at (dx, dy) of `dst`, clipped to both.
// Returns the number of rows written.
int Put(const Canvas& dst, int dx, int dy, const ConstCanvas& src, const Rect& part, PutMode mode);
// The whole source at (dx, dy).
inline int Put(const Canvas& dst, int dx, int dy, const ConstCanvas& src, PutMode mode) {
    return Put(dst, dx, dy, src, src.Bounds(), mode);
}

// Fills `rect` (clipped) with one colour.
void Fill(const Canvas& dst, const Rect& rect, std::uint32_t argb);
inline void Fill(const Canvas& dst, std::uint32_t argb) {
    Fill(dst, dst.Bounds(), argb);
}

// Calls visit(destinationPixel&, sourcePixel&) for each pixel of `part` of `src` put at (dx, dy)
// of `dst`, clipped to both: how text and other per-pixel mixes reach a canvas.
template <class Dst, class Src, class Visit>
void ForEachPut(const BasicCanvas<Dst>& dst, int dx, int dy, const BasicCanvas<Src>& src,
                const Rect& part, Visit&& visit) {
    if (dst.empty() || src.empty())
        return;
    auto clip = ClipPut(dst.Bounds(), dx, dy, src.Bounds(), part);
    if (!clip)
        return;
    for (int y = 0; y < clip->height; ++y) {
        Dst* d = dst.Row(clip->dy + y) + clip->dx;
        Src* s = src.Row(clip->sy + y) + clip->sx;
        for (int x = 0; x < clip->width; ++x)
            visit(d[x], s[x]);
    }
}

// A row order change in place: row i swaps with row height - 1 - i.
void FlipRows(const Canvas& canvas);

} // namespace ui
