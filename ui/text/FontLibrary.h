#pragma once
// The process's font engine: one FreeType library, faces found through the platform layer's font
// lookup and kept open for the life of the process (the engine's cache).
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    FT_Face OpenBytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                      const std::string& family);

    std::recursive_mutex lock_;
    FT_Library library_ = nullptr;
    std::map<std::pair<std::string, int>, ResolvedFace> matches_; // (families, weight)
    std::map<std::pair<std::string, int>, FT_Face> faces_;        // (file, index)
    // Faces made from font bytes, by (bytes, family); the bytes live as long as their faces.
    std::map<std::pair<const void*, std::string>, FT_Face> memoryFaces_;
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> fontBytes_;
};

// Whether `faceName` is the face that gets subpixel (ClearType-like) smoothing.
bool IsSubpixelFace(std::u16string_view faceName);

} // namespace ui
