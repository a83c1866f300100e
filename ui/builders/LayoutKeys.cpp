/*
 * Reads a control's layout section and renders its faces. Strings, colours, images and font names
 * come through the skin readers, and each reader yields an empty value rather than failing, so
 * builders test for empty. DrawFaceText copies a FaceText into a TextJob for the text renderer.
 * OffsetTextBox places a text box inside a face, and CutFace copies one face out of a side-by-side
 * strip.
 */
#include "ui/builders/LayoutKeys.h"

#include "platform/Environment.h"
#include "ui/image/Canvas.h"
#include "ui/skin/LayoutValue.h"
#include "ui/skin/LoadSkinImage.h"
#include "ui/skin/SkinReaders.h"
#include "ui/text/DefaultFontFace.h"
#include "ui/text/DrawTextInto.h"
#include "ui/text/TextJob.h"

namespace ui {

std::u16string ReadSkinString(std::u16string_view path, int id, std::u16string_view key,
                              std::size_t capacity) {
    std::u16string value;
    // GetSkinString fills value from the section, bounded by capacity.
    GetSkinString(path, id, key, value, capacity);
    return value;
}

std::optional<std::uint32_t> ReadGivenColor(std::u16string_view path, int id,
                                            std::u16string_view key) {
    const std::u16string value = ReadSkinString(path, id, key, kColorValueChars);
    // An empty value gives nullopt, so an absent key stays distinct from an explicit colour 0.
    if (value.empty())
        return std::nullopt;
    return ParseSkinColor(value);
}

Image LoadKeyImage(std::u16string_view path, int id, std::u16string_view key,
                   std::size_t capacity) {
    const std::u16string file = ReadSkinString(path, id, key, capacity);
    // No file name gives an empty image, and no load is attempted.
    if (file.empty())
        return {};
    return LoadSkinImage(file, nullptr, nullptr, 0);
}

std::u16string ReadFontName(std::u16string_view path, int id, FontNameRule rule) {
    // On major version 6 or later, the default face replaces any FontName in the layout.
    if (rule == FontNameRule::ByOsVersion && platform::GetOsMajorVersion() >= 6)
        return DefaultFontFace();
    // The face name reaches the control cut to its limit, never overflowing it.
    return ReadSkinString(path, id, u"FontName", kFontNameChars).substr(0, kMaxFaceChars);
}

void DrawFaceText(Image& target, const Rect& box, const FaceText& text, bool centred) {
    // Empty text or an empty target image draws nothing.
    if (text.text.empty() || target.empty())
        return;
    TextJob job;
    job.box = box;
    job.rowSpacing = text.rowSpacing;
    job.color = text.color;
    job.fontSize = text.size;
    job.style = text.style;
    job.face = text.face;
    job.text = text.text;
    DrawTextInto(CanvasOf(target), job, centred);
}

Rect OffsetTextBox(int x, int y, int width, int height) {
    // With x = -6 and width 100, the box becomes left 0, right 94; a non-negative x leaves left =
    // x, right = width.
    Rect box{x, y, width, height};
    if (x < 0) {
        box.left = 0;
        box.right = width + x;
    }
    if (y < 0) {
        box.top = 0;
        box.bottom = height + y;
    }
    return box;
}

Image CutFace(const Image& strip, int count, int index) {
    // A count of 0 or less is treated as one face.
    if (count < 1)
        count = 1;
    const int faceWidth = strip.width / count;
    // A strip 90 wide with 3 faces gives 30-pixel faces, and index 2 copies columns 60..90. A
    // 91-wide strip also gives 30, leaving the last column unused.
    if (strip.empty() || faceWidth < 1 || index < 0 || index >= count)
        return {};
    Image face = MakeImage(faceWidth, strip.height);
    Put(CanvasOf(face), 0, 0, CanvasOf(strip),
        Rect{index * faceWidth, 0, (index + 1) * faceWidth, strip.height}, PutMode::Copy);
    return face;
}

} // namespace ui
