// Font lookup through fontconfig.
#include "platform/Fonts.h"

#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <mutex>

namespace platform {

namespace {
// fontconfig's default configuration is loaded once and released when the process ends.
struct Fontconfig {
    Fontconfig() { FcInit(); }
    ~Fontconfig() { FcFini(); }
    std::mutex lock; // one caller at a time inside the default configuration
};
Fontconfig& Library() {
    static Fontconfig library;
    return library;
}
} // namespace

// Builds one pattern from the request, lets fontconfig fill in configured and default values, and
// takes the file and face index of the best match.
std::optional<FontSource> FindFont(const FontRequest& request) {
    Fontconfig& library = Library();
    std::lock_guard<std::mutex> guard(library.lock);
    FcPattern* pattern = FcPatternCreate();
    for (const std::string& family : request.families)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // sans-serif comes after the requested families, so it is used only when none of them matches.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    if (request.chinese)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Only scalable fonts are requested, which rules out bitmap faces.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Substitution must run before matching; without it, aliases such as sans-serif are not
    // expanded.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::optional<FontSource> found;
    if (match) {
        FcChar8* file = nullptr;
        int index = 0, matchedWeight = FC_WEIGHT_REGULAR;
        FcBool embolden = FcFalse;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            found.emplace();
            found->path = reinterpret_cast<const char*>(file);
            found->index = index;
            // Synthetic bold is requested only for a bold request, and only when fontconfig asks
            // for it or the matched face is lighter than demibold, as when only a regular face
            // exists.
            found->embolden = request.bold && (embolden || matchedWeight < FC_WEIGHT_DEMIBOLD);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

} // namespace platform
