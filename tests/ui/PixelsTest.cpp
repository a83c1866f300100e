// Pixel operations: the blend, row reversal, fills and putting one picture into another.
#include <gtest/gtest.h>

#include <vector>

#include "ui/image/Pixels.h"
#include "ui/image/PutImage.h"

namespace {

// The weight comes from the third argument, not from the over pixel's alpha. Green is (255 * 127 +
// 0 * 128) / 255 = 127 (0x7F), red stays 255, and the result's alpha byte is 0xFF.
TEST(BlendPixel, HalfRedOverOpaqueWhite) {
    EXPECT_EQ(ui::BlendPixel(0xFFFFFFFFu, 0x80FF0000u, 0x80), 0xFFFF7F7Fu);
}

// Every (under, over, alpha) byte triple of one channel value, put in red, green and blue at
// once: each channel is the truncated weighted mean, lies between the two inputs, and nothing
// leaks between neighbouring channels.
TEST(BlendPixel, ExhaustiveOverOneChannel) {
    std::size_t wrong = 0;
    // 256 cubed is 16,777,216 calls; failures are counted and checked once, so a broken blend
    // reports one line instead of millions.
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t under = 0; under < 256; ++under)
            for (std::uint32_t over = 0; over < 256; ++over) {
                // Multiplying a byte by 0x010101 copies it into red, green and blue and leaves the
                // alpha byte zero, so all three channels must come out equal and the result
                // opaque.
                const std::uint32_t result = ui::BlendPixel(under * 0x010101u, over * 0x010101u, a);
                const std::uint32_t c = result & 0xFF;
                // This is the exact mean times 255; requiring c * 255 <= scaled < (c + 1) * 255
                // pins c to the truncated mean. For example, under 255, over 0 and a 128 give
                // scaled 32385 and c 127.
                const std::uint64_t scaled =
                    std::uint64_t(under) * (255 - a) + std::uint64_t(over) * a;
                const bool ok = result == (0xFF000000u | c * 0x010101u) && c * 255 <= scaled &&
                                scaled < (c + 1) * 255 && c >= std::min(under, over) &&
                                c <= std::max(under, over) && (a != 0 || c == under) &&
                                (a != 255 || c == over);
                wrong += ok ? 0 : 1;
            }
    EXPECT_EQ(wrong, 0u);
}

// Each case is two pixels wide: height 3 leaves the middle row in place, height 2 swaps both rows,
// and height 1 changes nothing.
TEST(FlipRows, SwapsRowsAroundTheMiddle) {
    const std::pair<int, std::vector<std::uint32_t>> cases[] = {
        {3, {1, 2, 3, 4, 5, 6}},
        {2, {1, 2, 3, 4}},
        {1, {1, 2}},
    };
    for (const auto& [height, pixels] : cases) {
        std::vector<std::uint32_t> flipped = pixels;
        ui::FlipRows(flipped.data(), 2, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(flipped[y * 2 + x], pixels[(height - 1 - y) * 2 + x]);
    }
}

TEST(FillRect, AddressesABottomUpBufferAndClips) {
    std::vector<std::uint32_t> pixels(4 * 3, 0);
    // FillRect addresses the buffer bottom-up and takes right and bottom as exclusive. {1, 0, 3,
    // 1} covers columns 1 and 2 of picture row 0, which is memory row 2 (indices 9 and 10).
    ui::FillRect(pixels.data(), 4, 3, ui::Rect{1, 0, 3, 1}, 7);
    // The top row of the picture is the last row in memory.
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 0}));
    // The rectangle is clipped to the 4 x 3 picture: it covers row 2 only, columns 0 to 3, which
    // is memory row 0.
    ui::FillRect(pixels.data(), 4, 3, ui::Rect{-5, 2, 99, 99}, 9);
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{9, 9, 9, 9, 0, 0, 0, 0, 0, 7, 7, 0}));
    ui::FillAll(pixels.data(), 4, 3, 5);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(12, 5));
}

TEST(PutImage, CopiesBlendsSkipsAndClips) {
    const std::uint32_t W = 0xFFFFFFFFu;
    // 2 x 2 source: opaque red, transparent, half blue, opaque green.
    const std::vector<std::uint32_t> source = {0xFFFF0000u, 0x00123456u, 0x800000FFu, 0xFF00FF00u};
    struct Case {
        const char* what;
        int dx, dy;
        bool bottomUp, copy;
        int result;
        std::vector<std::uint32_t> expected; // 3 x 3 destination, memory order
    };
    // When blending, the opaque pixel is copied, the transparent one is skipped and the half one
    // is blended; with copy, all four go in as they are. Bottom-up puts destination row 0 in the
    // last memory row. A partly visible source draws and returns 1, while an offset past the edge
    // or below zero draws nothing and returns 0.
    const Case cases[] = {
        {"blend top-down",
         1,
         1,
         false,
         false,
         1,
         {W, W, W, W, 0xFFFF0000u, W, W, ui::BlendPixel(W, 0x800000FFu, 0x80), 0xFF00FF00u}},
        {"copy top-down",
         0,
         0,
         false,
         true,
         1,
         {0xFFFF0000u, 0x00123456u, W, 0x800000FFu, 0xFF00FF00u, W, W, W, W}},
        {"copy bottom-up",
         0,
         0,
         true,
         true,
         1,
         {W, W, W, 0x800000FFu, 0xFF00FF00u, W, 0xFFFF0000u, 0x00123456u, W}},
        {"clipped at the corner", 2, 2, false, true, 1, {W, W, W, W, W, W, W, W, 0xFFFF0000u}},
        {"outside", 3, 0, false, true, 0, std::vector<std::uint32_t>(9, W)},
        {"negative", -1, 0, false, true, 0, std::vector<std::uint32_t>(9, W)},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> dst(9, W);
        EXPECT_EQ(ui::PutImage(dst.data(), c.dx, c.dy, 3, 3, source.data(), 0, 0, 2, 2, c.bottomUp,
                               c.copy),
                  c.result)
            << c.what;
        EXPECT_EQ(dst, c.expected) << c.what;
    }
}

TEST(PutImagePart, LimitsTheRegionAndStartsAtTheSourceOffset) {
    const std::vector<std::uint32_t> source = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<std::uint32_t> dst(9, 0);
    EXPECT_EQ(
        ui::PutImagePart(dst.data(), 0, 0, 3, 3, source.data(), 1, 1, 3, 3, 1, 5, false, true), 1);
    EXPECT_EQ(dst, (std::vector<std::uint32_t>{5, 0, 0, 8, 0, 0, 0, 0, 0}));
}

} // namespace
