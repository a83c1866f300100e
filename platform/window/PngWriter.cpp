/*
 * Writes a top-down ARGB pixel buffer as an 8-bit RGBA PNG with libpng, one row at a time. It
 * returns false on bad arguments, on a file that does not open, or on any libpng failure.
 */
#include <cstdio>
#include <memory>
#include <png.h>
#include <vector>

#include "platform/window/WindowSystem.h"

namespace platform::window {

bool WritePng(const std::string& path, const uint32_t* argb, int32_t width, int32_t height) {
    if (!argb || width <= 0 || height <= 0)
        return false;
    // The deleter closes the file on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // The row buffer is made before setjmp, following the rule below, and is freed on every
    // return.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    // libpng reports failures by longjmp; nothing with a destructor is made below this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* src = argb + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = src[x];
            // Bytes go out in R, G, B, A order from each 0xAARRGGBB pixel.
            row[x * 4 + 0] = static_cast<uint8_t>(p >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(p);
            row[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Success also needs the buffered data to reach the file.
    return std::fflush(file.get()) == 0;
}

} // namespace platform::window
