#pragma once
// Small files made on the spot for the UI toolkit's tests and benchmarks: ZIP archives, PNG,
// JPEG and BMP images, UTF-16 layout texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace uitest {

using Bytes = std::vector<std::uint8_t>;

struct ZipEntry {
    std::string name;
    Bytes data;
    bool deflate = true;
};

// A ZIP archive holding the entries in the given order.
Bytes MakeZip(const std::vector<ZipEntry>& entries);

// A layout text as the skin stores it: UTF-16 little-endian without byte-order mark.
Bytes Utf16Le(std::u16string_view text);

// PNG through libpng's writer. `samples` holds height rows of width * channels bytes (or packed
// bits below 8), `palette` RGB triples for palette images, `transparency` the tRNS entries.
struct PngFormat {
    int width = 0;
    int height = 0;
    int colorType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    Bytes samples;
    Bytes palette;
    Bytes transparency;
};
Bytes EncodePng(const PngFormat& format);
// An RGBA PNG of 0xAARRGGBB pixels, top-down.
Bytes EncodeArgbPng(int width, int height, const std::vector<std::uint32_t>& pixels);

// A JPEG of `components` (1 or 3) channels, rows of width * components bytes.
Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality = 95);

// A BMP: 14-byte file header, 40-byte information header, pixel rows as given (already padded).
Bytes MakeBmp(int width, int height, int bitCount, const Bytes& rows);

} // namespace uitest
