/*
 * Owns the process's FreeType library and caches every face and family match it opens. Resolve and
 * ChineseFallback turn a face name into a newline-separated family list, Match asks the platform
 * for a font and opens it from a file or from memory, and the caches hand back the same result on
 * later requests, failures included. Faces and the bytes they read from live until the library is
 * destroyed.
 */
#include "ui/text/FontLibrary.h"

#include FT_LCD_FILTER_H

#include "platform/Fonts.h"
#include "platform/Text.h"

namespace ui {

namespace {

constexpr std::u16string_view kSubpixelFace = u"微软雅黑";

// Weights from here up ask for a bold face (the interface uses 400 and 700).
constexpr int kBoldWeightThreshold = 600;

// The installed faces that stand for the interface's Chinese sans face, best first.
constexpr const char* kChineseFamilies[] = {"Microsoft YaHei", "WenQuanYi Micro Hei",
                                            "Noto Sans CJK SC", "Droid Sans Fallback"};

} // namespace

bool IsSubpixelFace(std::u16string_view faceName) {
    return platform::EqualsNoCase(faceName, kSubpixelFace);
}

FontLibrary& FontLibrary::Instance() {
    static FontLibrary library; // built once, thread-safe by the language's static init
    return library;
}

FontLibrary::FontLibrary() {
    // A failed init leaves library_ null, and Match then opens no face.
    if (FT_Init_FreeType(&library_) != 0)
        library_ = nullptr;
    else
        FT_Library_SetLcdFilter(library_, FT_LCD_FILTER_DEFAULT); // fails harmlessly without it
}

FontLibrary::~FontLibrary() {
    // Failed opens are cached as null, hence the checks.
    for (auto& [key, face] : faces_)
        if (face)
            FT_Done_Face(face);
    for (auto& [key, face] : memoryFaces_)
        if (face)
            FT_Done_Face(face);
    if (library_)
        FT_Done_FreeType(library_);
}

FT_Face FontLibrary::Open(const std::string& file, int index) {
    // A failure is cached too, so a file that does not open is not tried again.
    auto key = std::make_pair(file, index);
    if (auto it = faces_.find(key); it != faces_.end())
        return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0)
        face = nullptr;
    faces_[key] = face;
    return face;
}

FT_Face FontLibrary::OpenBytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                               const std::string& family) {
    // Keyed by buffer address and family, so two families of one collection get separate faces.
    auto key = std::make_pair(static_cast<const void*>(bytes->data()), family);
    if (auto it = memoryFaces_.find(key); it != memoryFaces_.end())
        return it->second;
    // In a collection, the face whose family is the one meant; the first face otherwise.
    auto open = [&](FT_Long index) {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library_, bytes->data(), static_cast<FT_Long>(bytes->size()), index,
                               &face) != 0)
            return static_cast<FT_Face>(nullptr);
        return face;
    };
    FT_Face chosen = open(0);
    // When the first face of a collection has another family, the rest are tried in order; if none
    // matches, face 0 is kept.
    if (chosen && chosen->num_faces > 1 && chosen->family_name &&
        !platform::EqualsNoCase(std::string_view(chosen->family_name), family)) {
        for (FT_Long i = 1; i < chosen->num_faces; ++i) {
            FT_Face other = open(i);
            if (other && other->family_name &&
                platform::EqualsNoCase(std::string_view(other->family_name), family)) {
                FT_Done_Face(chosen);
                chosen = other;
                break;
            }
            if (other)
                FT_Done_Face(other);
        }
    }
    // FreeType reads memory faces in place, so the bytes are kept for as long as the face.
    fontBytes_.push_back(std::move(bytes));
    memoryFaces_[key] = chosen;
    return chosen;
}

ResolvedFace FontLibrary::Match(const std::string& families, int weight, bool chinese) {
    auto key = std::make_pair(families, weight);
    if (auto it = matches_.find(key); it != matches_.end())
        return it->second;
    ResolvedFace resolved;
    platform::FontRequest request;
    // `families` is a list separated by newlines, best first.
    std::size_t start = 0;
    // Example: "A\nB\n" gives families A and B; the trailing newline adds no empty entry because
    // start then equals the size.
    while (start < families.size()) {
        std::size_t end = families.find('\n', start);
        if (end == std::string::npos)
            end = families.size();
        request.families.push_back(families.substr(start, end - start));
        start = end + 1;
    }
    // With the threshold at 600, weight 700 asks for bold and 400 does not.
    request.bold = weight >= kBoldWeightThreshold;
    request.chinese = chinese;
    if (auto source = platform::FindFont(request); source && library_) {
        if (source->bytes) {
            resolved.face = OpenBytes(source->bytes, source->family);
            // A memory face is emboldened only when bold was asked and the face itself is not
            // bold; a file source states this itself.
            resolved.embolden =
                request.bold && resolved.face && !(resolved.face->style_flags & FT_STYLE_FLAG_BOLD);
        } else {
            resolved.face = Open(source->path, source->index);
            resolved.embolden = source->embolden;
        }
    }
    matches_[key] = resolved;
    return resolved;
}

ResolvedFace FontLibrary::Resolve(std::u16string_view faceName, int weight) {
    // The subpixel face name resolves to the same Chinese list as the fallback.
    if (IsSubpixelFace(faceName))
        return ChineseFallback(weight);
    std::string name = platform::Utf16ToUtf8(faceName);
    // Newlines become spaces so one face name cannot split into several families.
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
