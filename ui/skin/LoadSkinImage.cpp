/*
 * Picks a decoder from the path's extension, reads that entry of the current skin archive, decodes
 * it and optionally reverses its rows, then reports the size through whichever out-pointers are
 * given. Any failed step returns an empty Image and leaves the out-values untouched.
 */
#include "ui/skin/LoadSkinImage.h"

#include <algorithm>
#include <span>
#include <string>

#include "ui/image/DecodeBmp.h"
#include "ui/image/DecodeJpeg.h"
#include "ui/image/DecodePng.h"
#include "ui/image/Pixels.h"
#include "ui/skin/SkinArchive.h"

namespace ui {

namespace {

// Only ASCII A-Z are lowered (plus 32), so "SKIN.PNG" matches ".png"; the extension may sit
// anywhere in the path, not just at its end.
bool Contains(std::u16string_view path, std::u16string_view extension) {
    std::u16string lower(path);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; });
    return lower.find(extension) != std::u16string::npos;
}

} // namespace

Image LoadSkinImage(std::u16string_view path, int* outWidth, int* outHeight, int flip) {
    using Decoder = Image (*)(std::span<const std::uint8_t>);
    Decoder decode = Contains(path, u".bmp")    ? DecodeBmp
                     : Contains(path, u".jpg")  ? DecodeJpeg
                     : Contains(path, u".jpeg") ? DecodeJpeg
                     : Contains(path, u".png")  ? DecodePng
                                                : nullptr;
    if (!decode)
        return {};
    std::size_t size = 0;
    std::vector<std::uint8_t> bytes = ReadSkinEntry(CurrentSkinArchive(), path, &size);
    if (bytes.empty())
        return {};
    // Only the first `size` bytes are decoded, leaving out the two zero bytes ReadSkinEntry
    // appends.
    Image image = decode(std::span<const std::uint8_t>(bytes.data(), size));
    if (image.empty())
        return {};
    if (flip)
        FlipRows(image.pixels.data(), image.width, image.height);
    if (outWidth)
        *outWidth = image.width;
    if (outHeight)
        *outHeight = image.height;
    return image;
}

} // namespace ui
