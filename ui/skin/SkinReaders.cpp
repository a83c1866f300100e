/*
 * Each reader fetches the path's cached text, names the section with SectionName, takes
 * FindLayoutValue's bounded copy of the key's value, and the int and colour readers then parse it.
 */
#include "ui/skin/SkinReaders.h"

#include "platform/Text.h"
#include "ui/skin/LayoutValue.h"
#include "ui/skin/SkinFileCache.h"

namespace ui {

namespace {

// Id 0 names the frame section passed in; any other id names a section by its decimal digits, so
// 12 reads section "12".
std::u16string SectionName(int id, std::u16string_view frameName) {
    return id == 0 ? std::u16string(frameName) : platform::Utf8ToUtf16(std::to_string(id));
}

std::u16string ReadValue(std::u16string_view path, int id, std::u16string_view key,
                         std::size_t capacity, std::u16string_view frameName) {
    std::u16string value;
    if (const std::u16string* text = GetSkinFileText(path))
        FindLayoutValue(SectionName(id, frameName), key, value, capacity, *text);
    // Stays empty when the file is absent, so the parsers see an empty value.
    return value;
}

} // namespace

int GetSkinInt(std::u16string_view path, int id, std::u16string_view key) {
    return ParseSkinInt(ReadValue(path, id, key, kIntValueChars, u"Frame"));
}

int GetSkinString(std::u16string_view path, int id, std::u16string_view key, std::u16string& out,
                  std::size_t capacity) {
    out = ReadValue(path, id, key, capacity, u"frame");
    return 1;
}

std::uint32_t GetSkinColor(std::u16string_view path, int id, std::u16string_view key) {
    return ParseSkinColor(ReadValue(path, id, key, kColorValueChars, u"frame"));
}

} // namespace ui
