#include "ui/text/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include FT_LCD_FILTER_H

#include "platform/Text.h"

namespace ui {

namespace {

constexpr std::u16string_view kSubpixelFace = u"微软雅黑";

// Weights from here up ask for a bold face (the interface uses 400 and 700).
constexpr int kBoldWeightThreshold = 600;

// The installed faces that stand for the interface's Chinese sans face, best first.
constexpr const char* kChineseFamilies[] = {"Microsoft YaHei", "WenQuanYi Micro Hei",
                                            "Noto Sans CJK SC", "Droid Sans Fallback"};

int ToFontconfigWeight(int weight) {
    return weight >= kBoldWeightThreshold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
}

} // namespace

bool IsSubpixelFace(std::u16string_view faceName) {
    return platform::EqualsNoCase(faceName, kSubpixelFace);
}

FontLibrary& FontLibrary::Instance() {
    static FontLibrary library; // built once, thread-safe by the language's static init
    return library;
}

FontLibrary::FontLibrary() {
    FcInit();
    if (FT_Init_FreeType(&library_) != 0)
        library_ = nullptr;
    else
        FT_Library_SetLcdFilter(library_, FT_LCD_FILTER_DEFAULT); // fails harmlessly without it
}

FontLibrary::~FontLibrary() {
    for (auto& [key, face] : faces_)
        if (face)
            FT_Done_Face(face);
    if (library_)
        FT_Done_FreeType(library_);
    FcFini(); // the process is ending: fontconfig's own configuration goes too
}

FT_Face FontLibrary::Open(const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    if (auto it = faces_.find(key); it != faces_.end())
        return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0)
        face = nullptr;
    faces_[key] = face;
    return face;
}

ResolvedFace FontLibrary::Match(const std::string& families, int weight, bool chinese) {
    auto key = std::make_pair(families, weight);
    if (auto it = matches_.find(key); it != matches_.end())
        return it->second;
    ResolvedFace resolved;
    FcPattern* pattern = FcPatternCreate();
    // `families` is a list separated by newlines, best first.
    std::size_t start = 0;
    while (start < families.size()) {
        std::size_t end = families.find('\n', start);
        if (end == std::string::npos)
            end = families.size();
        std::string family = families.substr(start, end - start);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        start = end + 1;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    if (chinese)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddInteger(pattern, FC_WEIGHT, ToFontconfigWeight(weight));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match && library_) {
        FcChar8* file = nullptr;
        int index = 0, matchedWeight = FC_WEIGHT_REGULAR;
        FcBool embolden = FcFalse;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            resolved.face = Open(reinterpret_cast<const char*>(file), index);
            resolved.embolden =
                weight >= kBoldWeightThreshold && (embolden || matchedWeight < FC_WEIGHT_DEMIBOLD);
        }
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    matches_[key] = resolved;
    return resolved;
}

ResolvedFace FontLibrary::Resolve(std::u16string_view faceName, int weight) {
    if (IsSubpixelFace(faceName))
        return ChineseFallback(weight);
    std::string name = platform::Utf16ToUtf8(faceName);
    for (char& c : name)
        if (c == '\n')
            c = ' ';
    return Match(name, weight, false);
}

ResolvedFace FontLibrary::ChineseFallback(int weight) {
    std::string families;
    for (const char* family : kChineseFamilies)
        families += std::string(family) + "\n";
    return Match(families, weight, true);
}

} // namespace ui
