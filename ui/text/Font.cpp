/*
 * Builds a sized FreeType font from a primary face and a Chinese fallback that FontLibrary
 * resolves. FaceFor picks the face for each character, LoadGlyph loads it and, when asked,
 * emboldens and renders it, Advance measures with a per-font cache, and DrawGlyph blends rendered
 * coverage into a canvas. A font whose primary face cannot be sized is invalid and measures and
 * draws nothing.
 */
#include "ui/text/Font.h"

#include <algorithm>
#include <cstdlib>

#include "ui/image/Pixels.h"
#include "ui/text/FontLibrary.h"
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace ui {

namespace {

// Rounds a 26.6 fixed-point value up to whole pixels: 65 becomes (65 + 63) >> 6 = 2.
int RoundUp26_6(FT_Pos value) {
    return static_cast<int>((value + 63) >> 6);
}

// Ascent and descent of the cell at the face's current size: the Windows metrics of the OS/2
// table where the face has them (what the interface's layouts were measured with), else the
// face's own.
void CellMetrics(FT_Face face, int* ascent, int* descent) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The OS/2 values are font units; scaling by y_scale gives 26.6 pixels at the size
    // FT_Set_Pixel_Sizes set, so sizing must come first.
    if (os2 && (os2->usWinAscent || os2->usWinDescent)) {
        *ascent = RoundUp26_6(FT_MulFix(os2->usWinAscent, face->size->metrics.y_scale));
        *descent = RoundUp26_6(FT_MulFix(os2->usWinDescent, face->size->metrics.y_scale));
        return;
    }
    *ascent = RoundUp26_6(face->size->metrics.ascender);
    *descent = RoundUp26_6(-face->size->metrics.descender);
}

} // namespace

Font::Font(std::u16string_view face, int emHeight, int weight)
    : guard_(FontLibrary::Instance().lock()), subpixel_(IsSubpixelFace(face)),
      emHeight_(std::abs(emHeight)) {
    FontLibrary& library = FontLibrary::Instance();
    ResolvedFace primary = library.Resolve(face, weight);
    ResolvedFace fallback = library.ChineseFallback(weight);
    primary_ = primary.face;
    emboldenPrimary_ = primary.embolden;
    fallback_ = fallback.face;
    emboldenFallback_ = fallback.embolden;
    // A missing face, a zero height or a failed sizing leaves the font invalid, and the fallback
    // goes unused.
    if (!primary_ || emHeight_ == 0 || FT_Set_Pixel_Sizes(primary_, 0, emHeight_) != 0) {
        primary_ = nullptr;
        return;
    }
    // Losing only the fallback keeps the font valid, with every character then served by the
    // primary face.
    if (fallback_ && FT_Set_Pixel_Sizes(fallback_, 0, emHeight_) != 0)
        fallback_ = nullptr;
    CellMetrics(primary_, &ascent_, &descent_);
}

Font::~Font() = default;

FT_Face Font::FaceFor(char32_t c) {
    // Index 0 means the primary face lacks c; the fallback serves it only if it has a glyph.
    if (FT_Get_Char_Index(primary_, c) == 0 && fallback_ && FT_Get_Char_Index(fallback_, c))
        return fallback_;
    return primary_;
}

bool Font::LoadGlyph(char32_t c, bool render) {
    FT_Face face = FaceFor(c);
    const FT_Int32 target = subpixel_ ? FT_LOAD_TARGET_LCD : FT_LOAD_TARGET_NORMAL;
    // FT_LOAD_NO_BITMAP skips embedded bitmaps so the outline is loaded, which emboldening and LCD
    // rendering work on.
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | target) != 0)
        return false;
    if (face == primary_ ? emboldenPrimary_ : emboldenFallback_)
        FT_GlyphSlot_Embolden(face->glyph);
    if (render &&
        FT_Render_Glyph(face->glyph, subpixel_ ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_NORMAL) != 0)
        return false;
    return true;
}

int Font::Advance(char32_t c) {
    if (!valid() || c < 0x20)
        return 0;
    if (auto it = advances_.find(c); it != advances_.end())
        return it->second;
    int advance =
        LoadGlyph(c, false) ? static_cast<int>((FaceFor(c)->glyph->advance.x + 32) >> 6) : 0;
    advances_[c] = advance;
    return advance;
}

void Font::DrawGlyph(char32_t c, int x, int baseline, const Canvas& target, std::uint32_t rgb) {
    if (!valid() || target.empty() || c < 0x20 || !LoadGlyph(c, true))
        return;
    const FT_GlyphSlot slot = FaceFor(c)->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int channels = bitmap.pixel_mode == FT_PIXEL_MODE_LCD ? 3 : 1;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_LCD && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    // An LCD bitmap holds three coverage bytes per pixel, so its byte width is three times its
    // pixel columns.
    const int columns = static_cast<int>(bitmap.width) / channels;
    const int left = x + slot->bitmap_left, top = baseline - slot->bitmap_top;
    const Rect inside = Intersect({left, top, left + columns, top + static_cast<int>(bitmap.rows)},
                                  target.Bounds());
    const std::uint32_t colour[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    for (int y = inside.top; y < inside.bottom; ++y) {
        const unsigned char* coverage = bitmap.buffer + static_cast<long>(y - top) * bitmap.pitch;
        std::uint32_t* line = target.Row(y);
        for (int px = inside.left; px < inside.right; ++px) {
            const int col = px - left;
            const std::uint32_t pixel = line[px];
            std::uint32_t out = pixel & 0xFF000000u;
            for (int k = 0; k < 3; ++k) {
                // Grey bitmaps give one coverage to all three channels, LCD bitmaps give each
                // channel its own; the destination's alpha byte is kept.
                const std::uint32_t cover = coverage[col * channels + (channels == 3 ? k : 0)];
                const int shift = 16 - 8 * k;
                out |= BlendChannel((pixel >> shift) & 0xFF, colour[k], cover) << shift;
            }
            line[px] = out;
        }
    }
}

} // namespace ui
