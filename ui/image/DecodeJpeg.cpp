#include "ui/image/DecodeJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace ui {

namespace {

constexpr JDIMENSION kMaxSide = 16384;

struct ErrorManager {
    jpeg_error_mgr base; // first member: libjpeg hands back a pointer to it
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings mark damaged data (a premature end is filled with grey and only warned about): they
// are counted, and an image that drew any is refused.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0)
        ++info->err->num_warnings;
}

// As in DecodePng, all C++ state lives in the caller and is reached through pointers, so the
// longjmp out of libjpeg skips no destructor.
bool DecodeInto(jpeg_decompress_struct* info, ErrorManager* errors,
                std::span<const std::uint8_t> bytes, std::vector<JSAMPLE>* row, Image* image) {
    if (setjmp(errors->jump))
        return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info->image_width > kMaxSide || info->image_height > kMaxSide ||
        static_cast<long long>(info->image_width) * info->image_height > kMaxImagePixels)
        return false;
    jpeg_start_decompress(info);
    if (info->output_components != 3 || info->output_width == 0 || info->output_height == 0)
        return false;
    const JDIMENSION width = info->output_width;
    *image = MakeImage(static_cast<int>(width), static_cast<int>(info->output_height));
    row->resize(std::size_t{width} * 3);
    while (info->output_scanline < info->output_height) {
        JSAMPROW rows[1] = {row->data()};
        JDIMENSION y = info->output_scanline;
        if (jpeg_read_scanlines(info, rows, 1) != 1 || errors->base.num_warnings != 0)
            return false; // damaged: no need to decode the rest
        std::uint32_t* out = image->pixels.data() + std::size_t{y} * width;
        const JSAMPLE* s = row->data();
        for (JDIMENSION x = 0; x < width; ++x, s += 3)
            out[x] = 0xFF000000u | (s[0] << 16) | (s[1] << 8) | s[2];
    }
    jpeg_finish_decompress(info);
    return errors->base.num_warnings == 0;
}

} // namespace

Image DecodeJpeg(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4)
        return {};
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    std::vector<JSAMPLE> row;
    Image image;
    bool ok = DecodeInto(&info, &errors, bytes, &row, &image);
    jpeg_destroy_decompress(&info);
    if (!ok)
        return {};
    return image;
}

} // namespace ui
