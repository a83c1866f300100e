#include "ui/text/DrawTextInto.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "ui/image/Canvas.h"
#include "ui/text/Font.h"
#include "ui/text/TextMetrics.h"

namespace ui {

namespace {

// One character of UTF-16 text: its code point and the units it takes.
struct Character {
    char32_t code;
    std::size_t units;
};

Character At(std::u16string_view text, std::size_t i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
        return {0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00), 2};
    return {c, 1};
}

int LineWidth(Font& font, std::u16string_view line) {
    int width = 0;
    for (std::size_t i = 0; i < line.size();) {
        Character ch = At(line, i);
        width += font.Advance(ch.code);
        i += ch.units;
    }
    return width;
}

void DrawLine(Font& font, std::u16string_view line, int x, int top, const Canvas& bitmap,
              std::uint32_t rgb) {
    const int baseline = top + font.ascent();
    for (std::size_t i = 0; i < line.size();) {
        Character ch = At(line, i);
        font.DrawGlyph(ch.code, x, baseline, bitmap, rgb);
        x += font.Advance(ch.code);
        i += ch.units;
    }
}

// Units of the next flowing line: up to and including a line feed, or up to the character at
// which the running width reaches the box width; never fewer than one character.
std::size_t NextLineLength(Font& font, std::u16string_view text, int boxWidth) {
    int sum = 0;
    for (std::size_t i = 0; i < text.size();) {
        Character ch = At(text, i);
        if (ch.code == u'\n')
            return i + 1;
        sum += font.Advance(ch.code);
        if (sum >= boxWidth)
            return i == 0 ? ch.units : i;
        i += ch.units;
    }
    return text.size();
}

} // namespace

int DrawTextInto(std::uint32_t* pixels, int width, int height, const TextJob& job, bool centred) {
    return DrawTextInto(Canvas{pixels, width, height}, job, centred);
}

int DrawTextInto(const Canvas& destination, const TextJob& job, bool centred) {
    const int w = job.box.Width(), h = job.box.Height();
    if (destination.empty() || w <= 0 || h <= 0)
        return 0;
    if (job.text.empty())
        return 1;
    // The text ends at its first zero, as a C string would.
    std::u16string_view text(job.text);
    text = text.substr(0, text.find(u'\0'));

    // The private bitmap: the pixels under the box, or the background colour. Parts of the box
    // outside the destination are clipped rather than read or written.
    Image bitmap = MakeImage(w, h);
    const Canvas own = CanvasOf(bitmap);
    auto forEachInside = [&](auto&& visit) {
        ForEachPut(destination, job.box.left, job.box.top, own, own.Bounds(), visit);
    };
    if (job.background == 0)
        forEachInside([](std::uint32_t& dst, std::uint32_t& own) { own = dst; });
    else
        Fill(own, job.background);

    std::u16string face = job.face.substr(0, kMaxFaceChars);
    Font font(face, PointsToPixels(job.fontSize),
              (job.style & kFontStyleBold) ? kWeightBold : kWeightNormal);
    const std::uint32_t rgb = job.color & 0xFFFFFF;
    if (font.valid()) {
        if (centred) {
            const int x = (w - LineWidth(font, text)) / 2;
            const int y = (h - (font.ascent() + font.descent())) / 2;
            DrawLine(font, text, x, y, own, rgb);
        } else {
            const int step = font.emHeight() + job.rowSpacing;
            for (int top = 0; !text.empty() && top < h;) {
                std::size_t n = NextLineLength(font, text, w);
                DrawLine(font, text.substr(0, n), 0, top, own, rgb);
                text.remove_prefix(n);
                top += step;
            }
        }
    }

    if (job.background != 0)
        forEachInside([](std::uint32_t& dst, std::uint32_t& own) { dst = own | 0xFF000000u; });
    else
        forEachInside([](std::uint32_t& dst, std::uint32_t& own) {
            dst = (own & 0x00FFFFFFu) | (dst & 0xFF000000u);
        });
    return 1;
}

} // namespace ui
