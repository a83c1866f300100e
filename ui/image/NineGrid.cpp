#include "ui/image/NineGrid.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "ui/image/Canvas.h"

namespace ui {

namespace {

// One axis of one cell: a source span mapped onto a target span.
struct Span {
    int source = 0;
    int sourceExtent = 0;
    int target = 0;
    int targetExtent = 0;
    bool tile = true; // unscaled spans have equal extents, where tiling is a plain copy
};

// The three spans of one axis. When the target is smaller than the two outer cells they share
// it in proportion, the near one showing its leading part and the far one its trailing part.
void SplitAxis(int origin, int first, int middle, int last, int extent, bool tileMiddle,
               Span out[3]) {
    int near = first, far = last;
    if (near + far > extent) {
        near = static_cast<int>(static_cast<long long>(extent) * first / (first + last));
        far = extent - near;
    }
    out[0] = {origin, near, 0, near, true};
    out[1] = {origin + first, middle, near, extent - near - far, tileMiddle};
    out[2] = {origin + first + middle + (last - far), far, extent - far, far, true};
}

// Target offset -> source offset along one span.
void MapSpan(const Span& s, std::vector<int>& map) {
    map.resize(static_cast<std::size_t>(s.targetExtent));
    if (s.tile) {
        for (int t = 0, k = 0; t < s.targetExtent; ++t, k = (k + 1 == s.sourceExtent ? 0 : k + 1))
            map[t] = s.source + k;
        return;
    }
    // 16.16 fixed point: step = source extent * 65536 / target extent, starting at fraction 0.
    const std::uint64_t step =
        (std::uint64_t(s.sourceExtent) << 16) / std::uint64_t(s.targetExtent);
    std::uint64_t position = 0;
    for (int t = 0; t < s.targetExtent; ++t, position += step)
        map[t] = s.source + static_cast<int>(position >> 16);
}

void DrawCell(const Image& image, const Span& column, const Span& row, const Canvas& canvas,
              const Rect& target) {
    if (column.sourceExtent <= 0 || row.sourceExtent <= 0 || column.targetExtent <= 0 ||
        row.targetExtent <= 0)
        return;
    std::vector<int> xs, ys;
    MapSpan(column, xs);
    MapSpan(row, ys);
    // The part of the cell inside the canvas, found once per cell rather than per pixel.
    const int left = target.left + column.target, top = target.top + row.target;
    const Rect inside =
        Intersect({left, top, left + column.targetExtent, top + row.targetExtent}, canvas.Bounds());
    const ConstCanvas source = CanvasOf(image);
    for (int y = inside.top; y < inside.bottom; ++y) {
        const std::uint32_t* src = source.Row(ys[y - top]);
        std::uint32_t* dst = canvas.Row(y);
        for (int x = inside.left; x < inside.right; ++x)
            dst[x] = src[xs[x - left]];
    }
}

} // namespace

NineGridSizes DefaultGrid(int width, int height) {
    NineGridSizes g;
    g.cx1 = g.cx3 = width / 3;
    g.cx2 = width / 3 + width % 3;
    g.cy1 = g.cy3 = height / 3;
    g.cy2 = height / 3 + height % 3;
    return g;
}

bool IsGridValid(const NineGridDescriptor& grid) {
    const NineGridSizes& s = grid.sizes;
    if (!grid.image || grid.image->empty() || grid.offsetX < 0 || grid.offsetY < 0)
        return false;
    if (s.cx1 < 0 || s.cx2 < 0 || s.cx3 < 0 || s.cy1 < 0 || s.cy2 < 0 || s.cy3 < 0)
        return false;
    const long long columns = 0LL + grid.offsetX + s.cx1 + s.cx2 + s.cx3;
    const long long rows = 0LL + grid.offsetY + s.cy1 + s.cy2 + s.cy3;
    return columns <= grid.image->width && rows <= grid.image->height;
}

void PaintNineGrid(const NineGridDescriptor& grid, int mode, std::uint32_t* pixels, int width,
                   int height, const Rect& target) {
    const NineGridSizes& s = grid.sizes;
    const int w = target.Width(), h = target.Height();
    const Canvas canvas{pixels, width, height};
    if (canvas.empty() || w <= 0 || h <= 0)
        return;
    if (s.cx1 + s.cx3 + s.cy1 + s.cy3 == 0) {
        DrawCell(*grid.image, {grid.offsetX, s.cx2, 0, w, false},
                 {grid.offsetY, s.cy2, 0, h, false}, canvas, target);
        return;
    }
    Span columns[3], rows[3];
    SplitAxis(grid.offsetX, s.cx1, s.cx2, s.cx3, w, (mode & kScaleTileX) != 0, columns);
    SplitAxis(grid.offsetY, s.cy1, s.cy2, s.cy3, h, (mode & kScaleTileY) != 0, rows);
    // (column, row) of each cell in drawing order.
    static constexpr int kOrder[9][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 0},
                                         {1, 2}, {0, 1}, {2, 1}, {1, 1}};
    for (const auto& cell : kOrder)
        DrawCell(*grid.image, columns[cell[0]], rows[cell[1]], canvas, target);
}

} // namespace ui
