// The canvas: row order, clipping of every put and fill, and the row blend on each of its paths.
#include <gtest/gtest.h>

#include <vector>

#include "ui/image/BlendRow.h"
#include "ui/image/Canvas.h"
#include "ui/image/Pixels.h"

namespace {

TEST(Canvas, RowCountsFromTheTopInEitherOrder) {
    std::vector<std::uint32_t> pixels = {1, 2, 3, 4, 5, 6}; // 2 x 3 in memory order
    const ui::Canvas topDown{pixels.data(), 2, 3, ui::RowOrder::TopDown};
    const ui::Canvas bottomUp{pixels.data(), 2, 3, ui::RowOrder::BottomUp};
    EXPECT_EQ(topDown.At(1, 0), 2u);
    EXPECT_EQ(bottomUp.At(1, 0), 6u);
    EXPECT_EQ(bottomUp.At(0, 2), 1u);
}

TEST(Canvas, ClipPutKeepsEveryPixelInsideBothBuffers) {
    struct Case {
        const char* what;
        int dx, dy;
        ui::Rect part;
        bool any;
        ui::ClippedPut expected;
    };
    // Destination 10 x 8, source 4 x 3.
    const Case cases[] = {
        {"inside", 2, 3, {0, 0, 4, 3}, true, {2, 3, 0, 0, 4, 3}},
        {"left and top edges", -1, -2, {0, 0, 4, 3}, true, {0, 0, 1, 2, 3, 1}},
        {"right and bottom edges", 8, 7, {0, 0, 4, 3}, true, {8, 7, 0, 0, 2, 1}},
        {"part beyond the source", 0, 0, {2, 1, 9, 9}, true, {0, 0, 2, 1, 2, 2}},
        {"part before the source", 5, 5, {-3, -1, 2, 2}, true, {8, 6, 0, 0, 2, 2}},
        {"wholly left", -4, 0, {0, 0, 4, 3}, false, {}},
        {"wholly below", 0, 8, {0, 0, 4, 3}, false, {}},
        {"empty part", 0, 0, {3, 1, 3, 2}, false, {}},
    };
    for (const auto& c : cases) {
        auto clip = ui::ClipPut({0, 0, 10, 8}, c.dx, c.dy, {0, 0, 4, 3}, c.part);
        ASSERT_EQ(clip.has_value(), c.any) << c.what;
        if (!clip)
            continue;
        EXPECT_EQ(clip->dx, c.expected.dx) << c.what;
        EXPECT_EQ(clip->dy, c.expected.dy) << c.what;
        EXPECT_EQ(clip->sx, c.expected.sx) << c.what;
        EXPECT_EQ(clip->sy, c.expected.sy) << c.what;
        EXPECT_EQ(clip->width, c.expected.width) << c.what;
        EXPECT_EQ(clip->height, c.expected.height) << c.what;
    }
}

TEST(Canvas, PutIntoABottomUpCanvasFlipsRowsAndClips) {
    const std::vector<std::uint32_t> src = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    std::vector<std::uint32_t> dst(3 * 2, 0);
    const ui::Canvas to{dst.data(), 3, 2, ui::RowOrder::BottomUp};
    EXPECT_EQ(ui::Put(to, 2, 0, ui::ConstCanvas{src.data(), 2, 2}, ui::PutMode::Copy), 2);
    // Source row 0 is the destination's top row, the last in memory; column 1 is cut off.
    EXPECT_EQ(dst, (std::vector<std::uint32_t>{0, 0, 0xFF000003u, 0, 0, 0xFF000001u}));
    ui::Fill(to, {-9, 1, 2, 99}, 7);
    EXPECT_EQ(dst, (std::vector<std::uint32_t>{7, 7, 0xFF000003u, 0, 0, 0xFF000001u}));
}

TEST(Canvas, OverKeepsAlphaOnTransparentAndBlendsOnOpaque) {
    const std::uint32_t half = 0x80FF0000u;
    std::vector<std::uint32_t> dst = {0, 0xFFFFFFFFu, 0x80FFFFFFu};
    const std::vector<std::uint32_t> src = {half, half, half};
    ui::Put(ui::Canvas{dst.data(), 3, 1}, 0, 0, ui::ConstCanvas{src.data(), 3, 1},
            ui::PutMode::Over);
    EXPECT_EQ(dst[0], half);
    EXPECT_EQ(dst[1], ui::BlendPixel(0xFFFFFFFFu, half, 0x80));
    EXPECT_EQ(dst[2] >> 24, 0x80u + 0x80u * 0x7Fu / 0xFFu);
}

// Every (under, over, alpha) triple of one channel value through each path of the row blend,
// against BlendPixel; rows of odd lengths reach the tails after the vector steps, and runs of
// opaque and transparent pixels reach their shortcuts.
TEST(BlendRow, EveryPathMatchesBlendPixelExactly) {
    const ui::BlendRowPaths paths = ui::AvailableBlendRowPaths();
    const std::pair<const char*, ui::BlendRowFn> all[] = {{"scalar", paths.scalar},
                                                          {"sse2", paths.sse2},
                                                          {"avx2", paths.avx2},
                                                          {"chosen", ui::BlendRow}};
    std::vector<std::uint32_t> under, over;
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t u = 0; u < 256; ++u)
            for (std::uint32_t o = 0; o < 256; ++o) {
                under.push_back((u * 0x010101u) | ((o ^ a) << 24)); // any alpha underneath
                over.push_back((a << 24) | (o << 16) | (u << 8) | (o ^ u));
            }
    std::vector<std::uint32_t> expected = under;
    for (std::size_t i = 0; i < under.size(); ++i) {
        const std::uint32_t a = over[i] >> 24;
        if (a != 0)
            expected[i] = ui::BlendPixel(under[i], over[i], a);
    }
    for (const auto& [name, blend] : all) {
        if (!blend)
            continue;
        for (std::size_t length : {under.size(), std::size_t(13), std::size_t(7)}) {
            std::vector<std::uint32_t> dst = under;
            // Blended in rows of `length` pixels, each row starting at an odd offset.
            for (std::size_t at = 0; at < dst.size(); at += length)
                blend(dst.data() + at, over.data() + at, std::min(length, dst.size() - at));
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < dst.size(); ++i)
                wrong += dst[i] != expected[i];
            EXPECT_EQ(wrong, 0u) << name << " rows of " << length;
        }
    }
}

} // namespace
