/*
 * Pixel work on canvases: intersecting rectangles, clipping a put to both canvases, putting by
 * copy, blend or straight-alpha over, filling and flipping row order. Put, and ForEachPut in the
 * header, both call ClipPut, which turns a requested part and position into in-range source and
 * destination starts and a size. The rows are then reached through Row, so each canvas's row order
 * is handled there.
 */
#include "ui/image/Canvas.h"

#include <algorithm>
#include <cstring>

#include "ui/image/BlendRow.h"
#include "ui/image/Pixels.h"

namespace ui {

namespace {

// Straight-alpha "over" of one pixel. An opaque destination takes the one blend, a transparent
// one the source as it is; only a partly transparent destination combines the two alphas.
std::uint32_t Over(std::uint32_t under, std::uint32_t over) {
    const std::uint32_t sa = over >> 24, da = under >> 24;
    if (da == 0 || sa == 255)
        return over;
    if (sa == 0)
        return under;
    if (da == 255)
        return BlendPixel(under, over, sa);
    // Example: sa 128 over da 128 gives weight 128 * 127 / 255 = 63 and outA 191. Here sa is
    // 1..254, so outA is above 0 and at most 255.
    const std::uint32_t weight = da * (255 - sa) / 255; // the under pixel's share, 0..255
    const std::uint32_t outA = sa + weight;
    auto channel = [&](int shift) {
        std::uint32_t s = (over >> shift) & 0xFF, d = (under >> shift) & 0xFF;
        // Each channel is the alpha-weighted mean of the two pixels, divided by outA with
        // rounding.
        return ((s * sa + d * weight + outA / 2) / outA) << shift;
    };
    return (outA << 24) | channel(16) | channel(8) | channel(0);
}

} // namespace

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // A zero-size rectangle at the clamped corner keeps Width and Height at zero rather than
    // negative.
    if (IsEmpty(r))
        return {r.left, r.top, r.left, r.top};
    return r;
}

std::optional<ClippedPut> ClipPut(const Rect& destination, int dx, int dy, const Rect& source,
                                  Rect part) {
    // The source region first, then the same region seen at its place in the destination.
    const Rect inSource = Intersect(part, source);
    if (IsEmpty(inSource))
        return std::nullopt;
    // Shift the position by what was cut off the part's left or top. Example: an 8-wide source,
    // part 0..10, put at dx -3: inSource 0..8, placed -3..5, inDestination 0..5, so sx is 3 and
    // width 5.
    dx += inSource.left - part.left;
    dy += inSource.top - part.top;
    const Rect placed{dx, dy, dx + inSource.Width(), dy + inSource.Height()};
    const Rect inDestination = Intersect(placed, destination);
    if (IsEmpty(inDestination))
        return std::nullopt;
    ClippedPut clip;
    clip.dx = inDestination.left;
    clip.dy = inDestination.top;
    clip.sx = inSource.left + (inDestination.left - dx);
    clip.sy = inSource.top + (inDestination.top - dy);
    clip.width = inDestination.Width();
    clip.height = inDestination.Height();
    return clip;
}

int Put(const Canvas& dst, int dx, int dy, const ConstCanvas& src, const Rect& part, PutMode mode) {
    if (dst.empty() || src.empty())
        return 0;
    auto clip = ClipPut(dst.Bounds(), dx, dy, src.Bounds(), part);
    if (!clip)
        return 0;
    const std::size_t n = std::size_t(clip->width);
    for (int y = 0; y < clip->height; ++y) {
        std::uint32_t* d = dst.Row(clip->dy + y) + clip->dx;
        const std::uint32_t* s = src.Row(clip->sy + y) + clip->sx;
        switch (mode) {
        case PutMode::Copy:
            // memmove lets the two rows overlap, as when both views share one buffer.
            std::memmove(d, s, n * sizeof *d);
            break;
        case PutMode::Blend:
            BlendRow(d, s, n);
            break;
        case PutMode::Over:
            for (std::size_t x = 0; x < n; ++x)
                d[x] = Over(d[x], s[x]);
            break;
        }
    }
    return clip->height;
}

void Fill(const Canvas& dst, const Rect& rect, std::uint32_t argb) {
    if (dst.empty())
        return;
    const Rect r = Intersect(rect, dst.Bounds());
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(dst.Row(y) + r.left, r.Width(), argb);
}

void FlipRows(const Canvas& canvas) {
    if (canvas.empty())
        return;
    // An odd height leaves the middle row in place.
    for (int i = 0; i < canvas.height / 2; ++i)
        std::swap_ranges(canvas.Row(i), canvas.Row(i) + canvas.width,
                         canvas.Row(canvas.height - 1 - i));
}

} // namespace ui
