/*
 * Decodes an uncompressed 24- or 32-bit BMP held in memory into an Image. Pixel data is read from
 * right after the two standard headers, and rows keep the order they have in the file.
 */
#include "ui/image/DecodeBmp.h"

#include <cstring>

namespace ui {

namespace {

constexpr std::size_t kPixelOffset = 54; // 14-byte file header + 40-byte information header

std::int32_t ReadInt32(std::span<const std::uint8_t> b, std::size_t at) {
    // Little-endian; the top byte is shifted as unsigned so it can reach the sign bit without
    // signed overflow.
    return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                     (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

} // namespace

Image DecodeBmp(std::span<const std::uint8_t> bytes) {
    // Every offset below is checked against the entry's size: a header never makes the decoder
    // read past the bytes it was given.
    if (bytes.size() < kPixelOffset || bytes[0] != 'B' || bytes[1] != 'M')
        return {};
    std::int32_t width = ReadInt32(bytes, 18);
    std::int32_t height = ReadInt32(bytes, 22);
    int bitCount = bytes[28] | (bytes[29] << 8);
    std::int64_t imageSize = static_cast<std::uint32_t>(ReadInt32(bytes, 34));
    if ((bitCount != 24 && bitCount != 32) || width <= 0 || height <= 0)
        return {};
    const std::uint64_t available = bytes.size() - kPixelOffset;
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    const std::uint64_t h = static_cast<std::uint64_t>(height);
    const std::uint8_t* data = bytes.data() + kPixelOffset;

    if (bitCount == 32) {
        if (w * h * 4 > available)
            return {};
        Image image = MakeImage(width, height);
        // 32-bit pixels are copied byte for byte, so the fourth byte becomes alpha as stored.
        std::memcpy(image.pixels.data(), data, w * h * 4);
        return image;
    }

    // 24-bit rows are padded to four bytes: width 5 takes 15 bytes, rounded up to 16.
    const std::uint64_t stride = (w * 3 + 3) & ~std::uint64_t{3};
    if (stride * h > available || static_cast<std::uint64_t>(imageSize) > available)
        return {};
    Image image = MakeImage(width, height);
    for (std::uint64_t y = 0; y < h; ++y) {
        const std::uint8_t* row = data + y * stride;
        std::uint32_t* out = image.pixels.data() + y * w;
        for (std::uint64_t x = 0; x < w; ++x)
            out[x] = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    }
    return image;
}

} // namespace ui
