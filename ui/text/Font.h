#pragma once
// A font for one measurement or drawing: a FreeType face found through the platform layer, sized
// to an em height in pixels, with the smoothing its face name calls for.
#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "ui/image/Canvas.h"

typedef struct FT_FaceRec_* FT_Face;

namespace ui {

inline constexpr int kScreenDpi = 96;
inline constexpr int kWeightNormal = 400;
inline constexpr int kWeightBold = 700;

class Font {
public:
    // `emHeight` in pixels (the magnitude of PointsToPixels). "微软雅黑" (without regard to case)
    // is drawn with LCD-filtered subpixel smoothing, every other face with grey smoothing.
    Font(std::u16string_view face, int emHeight, int weight);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool valid() const { return primary_ != nullptr; }
    bool subpixel() const { return subpixel_; }
    int emHeight() const { return emHeight_; }
    // Cell above and below the baseline, in pixels, as the face's Windows metrics give them.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }

    // Advance width of one character in whole pixels; control characters have none.
    int Advance(char32_t c);
    // Blends the glyph of `c` in colour `rgb` into the canvas with its pen at (x, baseline),
    // clipped to the canvas; each channel mixes by its coverage with BlendChannel.
    void DrawGlyph(char32_t c, int x, int baseline, const Canvas& target, std::uint32_t rgb);

private:
    FT_Face FaceFor(char32_t c);
    bool LoadGlyph(char32_t c, bool render);

    // FreeType faces are shared by every font of the process; the lock (held for the font's
    // short life) keeps a stray second thread from resizing a face under the first.
    std::unique_lock<std::recursive_mutex> guard_;
    FT_Face primary_ = nullptr;
    FT_Face fallback_ = nullptr;
    bool emboldenPrimary_ = false;
    bool emboldenFallback_ = false;
    bool subpixel_ = false;
    int emHeight_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    std::unordered_map<char32_t, int> advances_;
};

} // namespace ui
