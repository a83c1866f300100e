// The nine-grid scaler: unchanged at the same size, corners kept, edges tiled or stretched with
// 16.16 steps, refused grids, and the drawing objects around it.
#include <gtest/gtest.h>

#include <vector>

#include "ui/image/Drawing.h"
#include "ui/image/ScaleNineGrid.h"

namespace {

// Every pixel names its own position, so a scaled result shows where each pixel came from.
std::vector<std::uint32_t> Numbered(int w, int h) {
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[std::size_t(y) * w + x] = 0xFF000000u | (std::uint32_t(y) << 12) | x;
    return pixels;
}

int SourceX(std::uint32_t pixel) {
    return pixel & 0xFFF;
}
int SourceY(std::uint32_t pixel) {
    return (pixel >> 12) & 0xFFF;
}

TEST(DefaultGrid, ThirdsWithTheRemainderInTheMiddle) {
    ui::NineGridSizes g = ui::DefaultGrid(172, 45);
    EXPECT_EQ(g.cx1, 57);
    EXPECT_EQ(g.cx2, 58);
    EXPECT_EQ(g.cx3, 57);
    EXPECT_EQ(g.cy1, 15);
    EXPECT_EQ(g.cy2, 15);
    EXPECT_EQ(g.cy3, 15);
}

TEST(ScaleNineGrid, SameSizeIsUnchanged) {
    auto source = Numbered(540, 380);
    source[5] = 0x40123456u; // partly transparent pixels are copied, not blended
    source[6] = 0x00ABCDEFu;
    ui::Image scaled = ui::ScaleNineGrid(source.data(), 540, 380, 540, 380, nullptr, 0);
    ASSERT_EQ(scaled.width, 540);
    ASSERT_EQ(scaled.height, 380);
    EXPECT_EQ(scaled.pixels, source);
}

TEST(ScaleNineGrid, ButtonFaceKeepsBordersTilesWidthStretchesHeight) {
    auto source = Numbered(172, 45);
    ui::Image scaled = ui::ScaleNineGrid(source.data(), 172, 45, 154, 47, nullptr, 0);
    ASSERT_EQ(scaled.width, 154);
    ASSERT_EQ(scaled.height, 47);
    const int step = 15 * 65536 / 17;
    std::size_t wrong = 0;
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 154; ++x) {
            // Columns: 57 kept left, 40 tiled from source column 57 on, 57 kept right.
            int sx = x < 57 ? x : x < 97 ? 57 + (x - 57) : 115 + (x - 97);
            // Rows: 15 kept top, 17 stretched from 15, 15 kept bottom.
            int sy = y < 15 ? y : y < 32 ? 15 + ((y - 15) * step >> 16) : 30 + (y - 32);
            std::uint32_t p = scaled.pixels[std::size_t(y) * 154 + x];
            wrong += (SourceX(p) != sx || SourceY(p) != sy) ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0u);
    // The stretched middle rows repeat two of the fifteen source rows.
    EXPECT_EQ(SourceY(scaled.pixels[16 * 154]), 15);
    EXPECT_EQ(SourceY(scaled.pixels[31 * 154]), 29);
}

TEST(ScaleNineGrid, GivenGridAndStretchedCentre) {
    auto source = Numbered(10, 10);
    ui::NineGridSizes grid{2, 2, 6, 6, 2, 2};
    ui::Image scaled = ui::ScaleNineGrid(source.data(), 10, 10, 4 + 3, 4 + 12, &grid, 1);
    ASSERT_FALSE(scaled.empty());
    // Middle column reduced from 6 to 3 by tiling: source columns 2, 3, 4.
    EXPECT_EQ(SourceX(scaled.pixels[2]), 2);
    EXPECT_EQ(SourceX(scaled.pixels[4]), 4);
    EXPECT_EQ(SourceX(scaled.pixels[5]), 8);
    // Middle rows doubled by stretching: 2, 2, 3, 3, ...
    EXPECT_EQ(SourceY(scaled.pixels[3 * 7]), 2);
    EXPECT_EQ(SourceY(scaled.pixels[4 * 7]), 3);
    EXPECT_EQ(SourceY(scaled.pixels[13 * 7]), 7);
    EXPECT_EQ(SourceY(scaled.pixels[14 * 7]), 8);
}

TEST(ScaleNineGrid, RefusedGrids) {
    auto source = Numbered(10, 10);
    const ui::NineGridSizes cases[] = {
        {4, 2, 4, 2, 3, 2},  // columns add up to 11 > 10
        {2, 4, 2, 4, 2, 3},  // rows add up to 11
        {-1, 2, 2, 2, 2, 2}, // negative
    };
    for (const auto& grid : cases)
        EXPECT_TRUE(ui::ScaleNineGrid(source.data(), 10, 10, 20, 20, &grid, 1).empty());
    EXPECT_TRUE(ui::ScaleNineGrid(source.data(), 10, 10, 0, 20, nullptr, 0).empty());
}

TEST(ScaleNineGrid, TargetSmallerThanTheCornersKeepsTheOuterEdges) {
    auto source = Numbered(30, 30);
    ui::Image scaled = ui::ScaleNineGrid(source.data(), 30, 30, 6, 4, nullptr, 0);
    ASSERT_FALSE(scaled.empty());
    EXPECT_EQ(SourceX(scaled.pixels[0]), 0);
    EXPECT_EQ(SourceX(scaled.pixels[5]), 29);
    EXPECT_EQ(SourceY(scaled.pixels[3 * 6]), 29);
}

TEST(ScaleNineGrid, RegionWithoutCornersIsStretchedWhole) {
    auto source = Numbered(2, 2); // thirds of 2 x 2: no corners
    ui::Image scaled = ui::ScaleNineGrid(source.data(), 2, 2, 4, 4, nullptr, 0);
    ASSERT_FALSE(scaled.empty());
    const int expectedX[] = {0, 0, 1, 1};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(SourceX(scaled.pixels[x]), expectedX[x]);
}

TEST(Drawing, PictureWithOffsetGridRendersOverTheSurface) {
    // Frame background: a 6 x 6 image whose grid starts at (1, 1).
    auto source = Numbered(6, 6);
    source[1 * 6 + 1] = 0x80FF0000u; // half-transparent top-left corner of the grid
    auto context = ui::CreateDrawingContext();
    auto object = ui::CreateImageObject(6, 6, source.data());
    ui::NineGridDescriptor grid{&object->image(), 1, 1, {1, 1, 2, 2, 1, 1}};
    EXPECT_EQ(ui::CreatePicture(*context, 0, 0, 8, 8,
                                ui::NineGridDescriptor{&object->image(), 2, 1, {1, 1, 2, 2, 2, 1}},
                                ui::kScaleStretch),
              nullptr); // grid beyond the image beside its offset
    auto picture = ui::CreatePicture(*context, 1, 0, 3, 2, grid, ui::kScaleStretch);
    ASSERT_NE(picture, nullptr);
    ui::PaintPicture(*picture, 0, 0, 3, 2);

    // A 5 x 3 bottom-up surface: opaque white on the left, transparent on the right.
    std::vector<std::uint32_t> surface(15, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            surface[y * 5 + x] = 0xFFFFFFFFu;
    ui::Surface target{surface.data(), 5, 3, ui::RowOrder::BottomUp};
    ui::RenderPicture(*picture, target);
    // Picture row 0 lands on surface row 0, the last row in memory.
    const std::uint32_t* top = surface.data() + 2 * 5;
    EXPECT_EQ(top[0], 0xFFFFFFFFu);                   // left of the picture
    EXPECT_EQ(top[1], 0xFFFF7F7Fu);                   // half red over opaque white
    EXPECT_EQ(top[2], source[1 * 6 + 2]);             // over a transparent pixel: copied
    EXPECT_EQ(top[3], source[1 * 6 + 4]);             // the right corner column
    EXPECT_EQ(surface[5 * 1 + 1], source[4 * 6 + 1]); // picture row 1: the grid's bottom row
    ui::ReleaseObject(picture);
    ui::ReleaseObject(object);
    ui::ReleaseObject(context);
    EXPECT_EQ(picture, nullptr);
}

} // namespace
