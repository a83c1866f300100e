// Font lookup through the system's font mapper: it picks the font a face name stands for, and
// the font's bytes go to the text layer's own engine, so text is drawn the same way everywhere.
#include "platform/Fonts.h"

#include <algorithm>
#include <mutex>

#include "platform/Text.h"
#include "platform/win32/Windows.h"

namespace platform {

namespace {
constexpr DWORD kCollectionTag = 0x66637474; // 'ttcf', byte-swapped as the call wants it

// One memory device context for the lookups, kept for the life of the process. One caller at a
// time selects fonts into it.
struct FontContext {
    std::mutex lock;
    HDC dc = CreateCompatibleDC(nullptr);
};
FontContext& Context() {
    static FontContext* context = new FontContext; // leaked: lookups may run during exit
    return *context;
}

// The whole font file of the font selected into `dc`: the collection when it is one.
std::shared_ptr<const std::vector<std::uint8_t>> FontBytes(HDC dc) {
    for (DWORD table : {kCollectionTag, DWORD{0}}) {
        DWORD size = GetFontData(dc, table, 0, nullptr, 0);
        if (size == GDI_ERROR || size == 0)
            continue;
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
        if (GetFontData(dc, table, 0, bytes->data(), size) == size)
            return bytes;
    }
    return nullptr;
}
} // namespace

std::optional<FontSource> FindFont(const FontRequest& request) {
    FontContext& context = Context();
    std::lock_guard<std::mutex> guard(context.lock);
    if (!context.dc)
        return std::nullopt;
    // Each name in turn; the first the system really has wins. When none is there, the font the
    // system maps the last name to stands in (for Chinese, one with the Chinese character set).
    std::optional<FontSource> fallback;
    std::vector<std::string> names = request.families;
    names.push_back(""); // the system's choice for the character set alone
    for (const std::string& name : names) {
        LOGFONTW logFont{};
        logFont.lfHeight = -16;
        logFont.lfWeight = request.bold ? FW_BOLD : FW_NORMAL;
        logFont.lfCharSet = request.chinese ? GB2312_CHARSET : DEFAULT_CHARSET;
        logFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        std::u16string face = Utf8ToUtf16(name);
        face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
        std::copy(face.begin(), face.end(), logFont.lfFaceName);
        HFONT font = CreateFontIndirectW(&logFont);
        if (!font)
            continue;
        HGDIOBJ previous = SelectObject(context.dc, font);
        wchar_t chosen[LF_FACESIZE] = {};
        GetTextFaceW(context.dc, LF_FACESIZE, chosen);
        std::string family = win32::Narrow(chosen);
        bool exact = !name.empty() && EqualsNoCase(std::string_view(family), name);
        // A stand-in for Chinese must really have the Chinese character set.
        bool usable = !request.chinese || GetTextCharset(context.dc) == GB2312_CHARSET;
        std::optional<FontSource> source;
        if (exact || (usable && !fallback)) {
            if (auto bytes = FontBytes(context.dc)) {
                source.emplace();
                source->bytes = std::move(bytes);
                source->family = family;
            }
        }
        SelectObject(context.dc, previous);
        DeleteObject(font);
        if (source && exact)
            return source;
        if (source && usable && !fallback)
            fallback = std::move(source);
    }
    return fallback;
}

} // namespace platform
