/*
 * Decodes a PNG held in memory into a top-down Image of 0xAARRGGBB words. DecodePng checks the
 * signature, creates the libpng read and info structures with OnError and IgnoreWarning, and hands
 * them to DecodeInto. DecodeInto makes every library call behind one setjmp and feeds libpng
 * through ReadFromMemory. Whether DecodeInto returns normally or through the longjmp, DecodePng
 * destroys both structures before returning the image or an empty one.
 */
#include "ui/image/DecodePng.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace ui {

namespace {

constexpr png_uint_32 kMaxSide = 16384;

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Compared against the bytes left rather than position + length, so the test cannot wrap;
    // position only grows after this check, so it never exceeds size. png_error does not return
    // here: it ends in OnError.
    if (length > reader->size - reader->position)
        png_error(png, "read past the end of the image");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

// A damaged image is an ordinary outcome here: no message, just back to DecodeInto's setjmp.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// After DecodeInto's transformations a pixel has 4 (RGBA), 3 (RGB), 2 (grey, alpha) or 1 (grey)
// bytes; grey and alpha {0x80, 0x40} gives 0x40808080.
std::uint32_t ToPixel(const png_byte* s, int channels) {
    switch (channels) {
    case 4:
        return (std::uint32_t{s[3]} << 24) | (s[0] << 16) | (s[1] << 8) | s[2];
    case 3:
        return 0xFF000000u | (s[0] << 16) | (s[1] << 8) | s[2];
    case 2:
        return (std::uint32_t{s[1]} << 24) | (s[0] << 16) | (s[0] << 8) | s[0];
    default:
        return 0xFF000000u | (s[0] << 16) | (s[0] << 8) | s[0];
    }
}

// Everything that must survive a longjmp out of libpng lives in the caller's frame and is reached
// through pointers, so no C++ object is skipped or left in a register.
bool DecodeInto(png_structp png, png_infop info, MemoryReader* reader, std::vector<png_byte>* row,
                Image* image) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, reader, ReadFromMemory);
    // Larger sides make png_read_info raise an error, which lands in the setjmp above.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Every transformation is set before png_read_update_info, so the channels and row size read
    // next describe the rows as delivered.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // rowBytes must cover the width * channels bytes that ToPixel reads from each row; the pixel
    // cap keeps the buffer at most 2^24 words.
    if (width == 0 || height == 0 || rowBytes < std::size_t{width} * channels ||
        static_cast<long long>(width) * height > kMaxImagePixels)
        return false;

    *image = MakeImage(static_cast<int>(width), static_cast<int>(height));
    if (passes == 1) {
        // One row buffer, rows read one at a time, top-down.
        row->resize(rowBytes);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row->data(), nullptr);
            std::uint32_t* out = image->pixels.data() + std::size_t{y} * width;
            for (png_uint_32 x = 0; x < width; ++x)
                out[x] = ToPixel(row->data() + std::size_t{x} * channels, channels);
        }
    } else {
        // Interlaced images revisit every row in each pass: keep all of them.
        row->resize(rowBytes * height);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, row->data() + rowBytes * y, nullptr);
        for (png_uint_32 y = 0; y < height; ++y) {
            std::uint32_t* out = image->pixels.data() + std::size_t{y} * width;
            for (png_uint_32 x = 0; x < width; ++x)
                out[x] = ToPixel(row->data() + rowBytes * y + std::size_t{x} * channels, channels);
        }
    }
    // Reads the chunks after the image data; an error there still makes the decode fail through
    // the setjmp.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

Image DecodePng(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return {};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, IgnoreWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    std::vector<png_byte> row;
    Image image;
    bool ok = DecodeInto(png, info, &reader, &row, &image);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return {};
    return image;
}

} // namespace ui
