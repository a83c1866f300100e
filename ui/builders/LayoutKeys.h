#pragma once
// What every builder reads from a control's section: strings, optional colours, images, the
// font face by the name rule, and text drawn onto a face.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/image/Image.h"
#include "ui/image/Rect.h"

namespace ui {

// Reader capacities, terminator included.
inline constexpr std::size_t kFontNameChars = 64;
inline constexpr std::size_t kTextChars = 128;
inline constexpr std::size_t kLabelTextChars = 256;
inline constexpr std::size_t kImagePathChars = 256;
inline constexpr std::size_t kIconPathChars = 128;

// Text colour of a button face when the layout gives none, and of a disabled face.
inline constexpr std::uint32_t kDefaultButtonTextColor = 0xFF323232u;
inline constexpr std::uint32_t kDisabledButtonTextColor = 0xFFA2A2A2u;

std::u16string ReadSkinString(std::u16string_view path, int id, std::u16string_view key,
                              std::size_t capacity);
// A colour key whose value is not empty; nothing when it is absent or empty.
std::optional<std::uint32_t> ReadGivenColor(std::u16string_view path, int id,
                                            std::u16string_view key);
// The image named by `key`, decoded top-down; empty when the key, the entry or the decoding
// fails.
Image LoadKeyImage(std::u16string_view path, int id, std::u16string_view key,
                   std::size_t capacity = kImagePathChars);

// Who reads FontName: the check box and label builders only on major version 5 or lower (else
// the default face chosen at start-up); the link, menu row and text button builders always.
enum class FontNameRule { ByOsVersion, FromLayout };
std::u16string ReadFontName(std::u16string_view path, int id, FontNameRule rule);

// Font and colour of text drawn onto a face.
struct FaceText {
    std::u16string text;
    std::u16string face;
    int size = 9;
    int style = 0;
    std::uint32_t color = 0;
    int rowSpacing = 0;
};
// Draws over the face's own pixels (no background colour), centred on one line or flowing.
void DrawFaceText(Image& target, const Rect& box, const FaceText& text, bool centred);

// The text box (x, y, w, h) of a w x h face: a negative x puts the left edge at 0 and moves the
// right edge |x| in, a negative y does the same for the top and bottom.
Rect OffsetTextBox(int x, int y, int width, int height);

// Face i of an image strip of `count` equal-width faces side by side; empty when the strip is
// narrower than its face count.
Image CutFace(const Image& strip, int count, int index);

} // namespace ui
