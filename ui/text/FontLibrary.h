#pragma once
// The process's font engine: one FreeType library, faces found through fontconfig and kept open
// for the life of the process (the engine's cache, like the system's on other platforms).
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace ui {

struct ResolvedFace {
    FT_Face face = nullptr;
    bool embolden = false; // bold asked for, but the face found has none: thicken the outlines
};

class FontLibrary {
public:
    static FontLibrary& Instance();

    // Held by every font for its life; recursive so that one font may be made inside another's.
    std::recursive_mutex& lock() { return lock_; }

    // The face for a face name and weight. "微软雅黑" asks for the installed CJK sans faces;
    // other names ask for themselves, then the default sans face. Null when nothing is found.
    ResolvedFace Resolve(std::u16string_view faceName, int weight);
    // A face that covers simplified Chinese, for characters the chosen face lacks.
    ResolvedFace ChineseFallback(int weight);

private:
    FontLibrary();
    ~FontLibrary();
    ResolvedFace Match(const std::string& families, int weight, bool chinese);
    FT_Face Open(const std::string& file, int index);

    std::recursive_mutex lock_;
    FT_Library library_ = nullptr;
    std::map<std::pair<std::string, int>, ResolvedFace> matches_; // (families, weight)
    std::map<std::pair<std::string, int>, FT_Face> faces_;        // (file, index)
};

// Whether `faceName` is the face that gets subpixel (ClearType-like) smoothing.
bool IsSubpixelFace(std::u16string_view faceName);

} // namespace ui
