/*
 * Builds test files in memory as byte vectors: ZIP archives, UTF-16LE text, and PNG, JPEG and BMP
 * images. Header fields are written little-endian through Put16 and Put32. MakeZip writes each
 * entry's local header and data while building a matching central directory record, then appends
 * that directory and an end record that points at it. PNG and JPEG output is captured into memory
 * from libpng and libjpeg, and EncodeArgbPng turns packed pixels into RGBA bytes before calling
 * EncodePng.
 */
#include "tests/ui/TestFiles.h"

#include <cstring>
#include <stdexcept>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace uitest {

namespace {

// Appends the low 16 bits of v low byte first, so 0x1234 gives bytes 0x34, 0x12.
void Put16(Bytes& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

// Writes a 32-bit value little-endian as two 16-bit writes, low half first.
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

Bytes RawDeflate(const Bytes& data) {
    z_stream z{};
    // Window bits of -15 make zlib emit raw deflate with no zlib header or checksum, which is the
    // form ZIP method 8 stores.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The buffer is sized from deflateBound plus slack so one Z_FINISH call can finish the stream,
    // then trimmed to total_out.
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The io pointer is the Bytes vector registered in EncodePng, and each block libpng writes is
// appended to it.
void WriteToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output already goes to memory, so flushing has nothing to do.
void FlushNothing(png_structp) {}

} // namespace

Bytes MakeZip(const std::vector<ZipEntry>& entries) {
    Bytes out, central;
    for (const ZipEntry& e : entries) {
        // The CRC covers the uncompressed data whichever storage method is used.
        const std::uint32_t crc = crc32(0, e.data.data(), static_cast<uInt>(e.data.size()));
        const Bytes stored = e.deflate ? RawDeflate(e.data) : e.data;
        // Offset of this local header, stored in the central record so readers can locate the
        // entry.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        Put32(out, 0x04034b50);
        // Version needed is 20, flags are zero, and the method is 8 for deflate or 0 for stored.
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, e.deflate ? 8 : 0);
        Put32(out, 0); // time and date
        Put32(out, crc);
        // The compressed size is the stored byte count, followed by the original size.
        Put32(out, static_cast<std::uint32_t>(stored.size()));
        Put32(out, static_cast<std::uint32_t>(e.data.size()));
        Put16(out, static_cast<unsigned>(e.name.size()));
        Put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), stored.begin(), stored.end());

        // The central record repeats method, CRC, sizes and name, with extra, comment, disk and
        // attribute fields zero.
        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, e.deflate ? 8 : 0);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, static_cast<std::uint32_t>(stored.size()));
        Put32(central, static_cast<std::uint32_t>(e.data.size()));
        Put16(central, static_cast<unsigned>(e.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    // The central directory begins right after the last entry's data.
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    // The end record has zero disk numbers, the entry count twice, the directory size and offset,
    // and no comment.
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(entries.size()));
    Put16(out, static_cast<unsigned>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

// Each UTF-16 code unit becomes two little-endian bytes, with no byte-order mark.
Bytes Utf16Le(std::u16string_view text) {
    Bytes out;
    for (char16_t c : text)
        Put16(out, c);
    return out;
}

Bytes EncodePng(const PngFormat& format) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on error; the structs are freed and an empty vector signals failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, WriteToBytes, FlushNothing);
    png_set_IHDR(png, info, format.width, format.height, format.bitDepth, format.colorType,
                 format.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // The palette is read as flat RGB triples, and one or two trailing bytes that don't complete a
    // triple are ignored.
    for (std::size_t i = 0; i + 2 < format.palette.size(); i += 3)
        palette.push_back({format.palette[i], format.palette[i + 1], format.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!format.transparency.empty())
        png_set_tRNS(png, info, format.transparency.data(),
                     static_cast<int>(format.transparency.size()), nullptr);
    png_write_info(png, info);
    // samples must hold height rows of exactly this many bytes each, packed with no padding.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(format.height);
    for (int y = 0; y < format.height; ++y)
        rows[y] = const_cast<png_bytep>(format.samples.data() + rowBytes * y);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeArgbPng(int width, int height, const std::vector<std::uint32_t>& pixels) {
    PngFormat format{width, height, PNG_COLOR_TYPE_RGBA, 8, false, {}, {}, {}};
    // Each pixel is 0xAARRGGBB, so 0x80FF0000 becomes bytes FF 00 00 80.
    for (std::uint32_t p : pixels) {
        format.samples.push_back((p >> 16) & 0xFF);
        format.samples.push_back((p >> 8) & 0xFF);
        format.samples.push_back(p & 0xFF);
        format.samples.push_back(p >> 24);
    }
    return EncodePng(format);
}

Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and sets size as it compresses; the buffer is copied and then freed
    // below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    // Three components are treated as RGB and any other count as grayscale.
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are width times components bytes apart, and next_scanline advances with each write.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() +
                                            std::size_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

Bytes MakeBmp(int width, int height, int bitCount, const Bytes& rows) {
    // Pixel data starts at offset 54, after the 14-byte file header and 40-byte info header.
    Bytes out{'B', 'M'};
    Put32(out, static_cast<std::uint32_t>(54 + rows.size()));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    // Rows are copied unchanged, so they must already be in BMP order and padded to a multiple of
    // four bytes.
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bitCount));
    Put32(out, 0); // no compression
    Put32(out, static_cast<std::uint32_t>(rows.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

} // namespace uitest
