// The decoders: BMP with its alpha rules and the checked reads, PNG through libpng, JPEG through
// libjpeg; damaged images refused.
#include <gtest/gtest.h>

#include <png.h>

#include "tests/ui/TestFiles.h"
#include "ui/image/DecodeBmp.h"
#include "ui/image/DecodeJpeg.h"
#include "ui/image/DecodePng.h"

namespace {

using uitest::Bytes;

TEST(DecodeBmp, ThirtyTwoBitsKeepAlphaAndRowOrder) {
    // Two rows of one pixel, bottom row first in the file.
    Bytes rows = {0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03, 0xFF};
    // pixels[0] is the first row stored in the file, the bottom row, so the decoder keeps the
    // file's row order; 32-bit BGRA bytes keep their alpha, giving 0x80302010.
    ui::Image image = ui::DecodeBmp(uitest::MakeBmp(1, 2, 32, rows));
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels[0], 0x80302010u);
    EXPECT_EQ(image.pixels[1], 0xFF030201u);
}

// Bytes 1, 2, 3 become 0x030201 with alpha 0; the three 0xEE padding bytes of each row must never
// appear in a pixel.
TEST(DecodeBmp, TwentyFourBitsHaveAlphaZeroAndPaddedRows) {
    // Width 3: 9 bytes of pixels padded to 12 a row.
    Bytes rows = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE,
                  10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
    ui::Image image = ui::DecodeBmp(uitest::MakeBmp(3, 2, 24, rows));
    ASSERT_FALSE(image.empty());
    const std::uint32_t expected[] = {0x030201, 0x060504, 0x090807, 0x0C0B0A, 0x0F0E0D, 0x121110};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.pixels[i], expected[i]) << i;
}

TEST(DecodeBmp, RefusesWhatItCannotReadSafely) {
    Bytes good32 = uitest::MakeBmp(2, 2, 32, Bytes(16, 0x7F));
    Bytes good24 = uitest::MakeBmp(2, 2, 24, Bytes(16, 0x7F));
    // Writes `v` little-endian at byte offset `at`. The cases use the standard header offsets: 0
    // signature, 18 width, 22 height, 28 bit count and 34 image size.
    auto patched = [](Bytes b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = (v >> (8 * i)) & 0xFF;
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"wrong signature", patched(good32, 0, 0x00004D42 ^ 0x0101)},
        {"16 bits", patched(good32, 28, 16)},
        {"8 bits", patched(good32, 28, 8)},
        {"48 bits", patched(good32, 28, 48)},
        {"shorter than the headers", Bytes(good32.begin(), good32.begin() + 53)},
        {"32-bit pixels cut short", Bytes(good32.begin(), good32.end() - 1)},
        {"24-bit rows cut short", Bytes(good24.begin(), good24.end() - 1)},
        {"height promising more rows", patched(good32, 22, 3)},
        {"width promising more columns", patched(good24, 18, 3)},
        {"huge sides", patched(patched(good32, 18, 0x40000000), 22, 0x40000000)},
        {"image size beyond the entry", patched(good24, 34, 17)},
        {"negative height", patched(good32, 22, 0xFFFFFFFE)},
        {"zero width", patched(good32, 18, 0)},
    };
    // Both unpatched files must decode, so every refusal below is caused only by its one change.
    EXPECT_FALSE(ui::DecodeBmp(good32).empty());
    EXPECT_FALSE(ui::DecodeBmp(good24).empty());
    for (const Case& c : cases)
        EXPECT_TRUE(ui::DecodeBmp(c.bytes).empty()) << c.what;
}

TEST(DecodePng, PaletteWithTransparencyGivesPerPixelAlpha) {
    // Three palette entries, red, green and blue, carry tRNS alphas 0 and 128 for the first two;
    // the third has no tRNS entry.
    uitest::PngFormat format{
        3,       1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 2}, {255, 0, 0, 0, 255, 0, 0, 0, 255},
        {0, 128}};
    ui::Image image = ui::DecodePng(uitest::EncodePng(format));
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.pixels[0], 0x00FF0000u);
    EXPECT_EQ(image.pixels[1], 0x8000FF00u);
    EXPECT_EQ(image.pixels[2], 0xFF0000FFu); // beyond the tRNS entries: opaque
}

TEST(DecodePng, ColourTypesAndDepths) {
    struct Case {
        const char* what;
        uitest::PngFormat format;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"grey 8",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0x10, 0xF0}, {}, {}},
         {0xFF101010u, 0xFFF0F0F0u}},
        {"grey 2 widened",
         {4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {0b00011011}, {}, {}},
         {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu}},
        {"grey with alpha",
         {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {0x40, 0x80}, {}, {}},
         {0x80404040u}},
        {"rgb",
         {1, 2, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}},
         {0xFF010203u, 0xFF040506u}},
        {"rgba", {1, 1, PNG_COLOR_TYPE_RGBA, 8, false, {1, 2, 3, 4}, {}, {}}, {0x04010203u}},
        {"rgb 16",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0xAB, 0, 0xCD, 0, 0xEF, 0}, {}, {}},
         {0xFFABCDEFu}},
        {"interlaced",
         {3, 3, PNG_COLOR_TYPE_GRAY, 8, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}},
         {0xFF010101u, 0xFF020202u, 0xFF030303u, 0xFF040404u, 0xFF050505u, 0xFF060606u, 0xFF070707u,
          0xFF080808u, 0xFF090909u}},
    };
    for (const Case& c : cases) {
        ui::Image image = ui::DecodePng(uitest::EncodePng(c.format));
        ASSERT_FALSE(image.empty()) << c.what;
        EXPECT_EQ(image.pixels, c.expected) << c.what;
    }
}

TEST(DecodePng, RefusesTruncatedOrCorruptedImages) {
    std::vector<std::uint32_t> pixels(64 * 64);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    Bytes png = uitest::EncodeArgbPng(64, 64, pixels);
    ASSERT_EQ(ui::DecodePng(png).pixels, pixels);
    Bytes corrupted = png;
    corrupted[png.size() / 2] ^= 0x55; // inside the image data: its CRC no longer matches
    // Refusals: half the file, only the 8-byte signature, a bad CRC, no bytes at all, and 16 zero
    // bytes.
    const Bytes cases[] = {
        Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
        Bytes(png.begin(), png.begin() + 8),
        corrupted,
        Bytes{},
        Bytes(16, 0),
    };
    for (const Bytes& bytes : cases)
        EXPECT_TRUE(ui::DecodePng(bytes).empty());
}

TEST(DecodeJpeg, ThreeComponentsBecomeOpaquePixels) {
    // The left half is near (250, 20, 30) and the right half near (10, 20, 240). JPEG is lossy, so
    // `near` allows under 12 per channel but requires alpha 0xFF.
    Bytes samples;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool left = x < 8;
            samples.insert(samples.end(),
                           {std::uint8_t(left ? 250 : 10), 20, std::uint8_t(left ? 30 : 240)});
        }
    ui::Image image = ui::DecodeJpeg(uitest::EncodeJpeg(16, 16, 3, samples));
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 16);
    auto near = [](std::uint32_t pixel, int r, int g, int b) {
        return (pixel >> 24) == 0xFF && std::abs(int((pixel >> 16) & 0xFF) - r) < 12 &&
               std::abs(int((pixel >> 8) & 0xFF) - g) < 12 && std::abs(int(pixel & 0xFF) - b) < 12;
    };
    // Index 66 is row 4, column 2, in the left half; index 77 is row 4, column 13, in the right
    // half.
    EXPECT_TRUE(near(image.pixels[16 * 4 + 2], 250, 20, 30)) << std::hex << image.pixels[66];
    EXPECT_TRUE(near(image.pixels[16 * 4 + 13], 10, 20, 240)) << std::hex << image.pixels[77];
}

TEST(DecodeJpeg, RefusesGreyTruncatedAndForeignBytes) {
    Bytes noisy(64 * 64 * 3);
    // Noisy samples keep the scan long enough that cutting off the last third lands inside it.
    for (std::size_t i = 0; i < noisy.size(); ++i)
        noisy[i] = static_cast<std::uint8_t>(i * 37 % 251);
    Bytes rgb = uitest::EncodeJpeg(64, 64, 3, noisy);
    ASSERT_FALSE(ui::DecodeJpeg(rgb).empty());
    Bytes grey = uitest::EncodeJpeg(8, 8, 1, Bytes(64, 0x80));
    // A one-component image is refused as well as truncated data, a PNG, and the bare two-byte
    // start marker.
    const Bytes cases[] = {
        grey,
        Bytes(rgb.begin(), rgb.begin() + 200),
        Bytes(rgb.begin(), rgb.end() - static_cast<long>(rgb.size() / 3)), // cut inside the scan
        Bytes(rgb.begin(), rgb.begin() + 20),
        uitest::EncodeArgbPng(1, 1, {0xFFFFFFFF}),
        Bytes{0xFF, 0xD8},
    };
    for (const Bytes& bytes : cases)
        EXPECT_TRUE(ui::DecodeJpeg(bytes).empty());
}

} // namespace
