/*
 * Reads values out of layout text: FindLayoutValue finds a key in a section by case-insensitive
 * search with FindNoCase, and ParseSkinInt and ParseSkinColor turn the found text into numbers.
 */
#include "ui/skin/LayoutValue.h"

#include "platform/Text.h"

#include <algorithm>
#include <limits>

namespace ui {

namespace {

// Folds only ASCII capitals; other letters compare as they are.
char16_t FoldCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// First occurrence of `needle` in `hay` at or after `from`, without regard to (ASCII) case.
std::size_t FindNoCase(std::u16string_view hay, std::u16string_view needle, std::size_t from) {
    if (needle.size() > hay.size())
        return std::u16string_view::npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && FoldCase(hay[i + k]) == FoldCase(needle[k]))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::u16string_view::npos;
}

} // namespace

int FindLayoutValue(std::u16string_view section, std::u16string_view key, std::u16string& out,
                    std::size_t capacity, std::u16string_view text) {
    out.clear();
    std::u16string header = u"[" + std::u16string(section) + u"]";
    std::size_t at = FindNoCase(text, header, 0);
    if (at == std::u16string_view::npos)
        return 0;
    std::u16string_view body = text.substr(at + header.size());
    // The body stops at the next "[" or after kMaxSectionChars characters, whichever comes first;
    // find returning npos leaves only the limit.
    body = body.substr(0, std::min(body.find(u'['), kMaxSectionChars));

    // A match counts only when a blank or "=" follows it; what comes before is not examined, so
    // a key also matches the tail of a longer name.
    std::size_t found = std::u16string_view::npos;
    for (std::size_t from = 0;;) {
        std::size_t hit = FindNoCase(body, key, from);
        if (hit == std::u16string_view::npos)
            return 0;
        std::size_t end = hit + key.size();
        // The end of the body also counts as a terminator, so a key that is the last text matches.
        if (end >= body.size() || body[end] == u'=' || body[end] < 33) {
            found = end;
            break;
        }
        // Steps past the rejected hit, by at least one so an empty key cannot repeat the same
        // position.
        from = hit + std::max<std::size_t>(key.size(), 1);
    }
    // The next "=" after the key may lie on a later line: in "Width 10\nHeight=5" the key Width
    // yields "5".
    std::size_t equals = body.find(u'=', found);
    if (equals == std::u16string_view::npos)
        return 0;
    std::u16string_view value = body.substr(equals + 1);
    value = value.substr(0, value.find(u'\n'));
    // Capacity 0 reports the key as found but keeps nothing.
    if (capacity == 0)
        return 1;
    // Cut before trimming, so a trailing carriage return or blank inside the kept part is still
    // removed.
    value = value.substr(0, capacity - 1);
    while (!value.empty() && value.back() <= 32)
        value.remove_suffix(1);
    while (!value.empty() && value.front() < 33)
        value.remove_prefix(1);
    out.assign(value);
    return 1;
}

int ParseSkinInt(std::u16string_view value) {
    std::size_t i = 0;
    while (i < value.size() && (value[i] == u' ' || (value[i] >= u'\t' && value[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+'))
        negative = value[i++] == u'-';
    // Out-of-range digits saturate rather than overflow.
    long long n = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
        n = std::min<long long>(n * 10 + (value[i] - u'0'), 1LL << 31);
    n = negative ? -n : n;
    return static_cast<int>(
        std::clamp<long long>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::uint32_t ParseSkinColor(std::u16string_view value) {
    std::size_t i = 0;
    while (i < value.size() && (value[i] == u' ' || (value[i] >= u'\t' && value[i] <= u'\r')))
        ++i;
    if (i + 1 < value.size() && value[i] == u'0' && (value[i + 1] == u'x' || value[i + 1] == u'X'))
        i += 2;
    unsigned long long n = 0;
    for (; i < value.size(); ++i) {
        char16_t c = value[i];
        int digit = platform::HexDigitValue(c);
        if (digit < 0)
            break;
        // Capped at 0xFFFFFFFF, so "0x1FFFFFFFF" reads 0xFFFFFFFF; a lone "0x" reads 0.
        n = std::min<unsigned long long>(n * 16 + digit, 0xFFFFFFFFull);
    }
    return static_cast<std::uint32_t>(n);
}

} // namespace ui
