/*
 * Converts between UTF-8 and UTF-16, replacing each malformed piece of input with U+FFFD instead
 * of failing, and offers ASCII-only case-insensitive comparison and blank trimming.
 */
#include "platform/Text.h"

namespace platform {

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // One UTF-16 unit per input byte is the most the output can need, since each sequence yields
    // at most as many units as it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > text.size()) {
                len = 1; // truncated sequence: one replacement character, go on
            } else {
                // Keeps the payload bits of the lead byte: 0x7F >> 2 is 0x1F for two bytes, 0x0F
                // for three, 0x07 for four.
                cp = b & (0x7F >> len);
                bool ok = true;
                for (size_t k = 1; k < len; ++k) {
                    auto c = static_cast<unsigned char>(text[i + k]);
                    if ((c & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    cp = (cp << 6) | (c & 0x3F);
                }
                // Overlong forms are refused: C0 80 decodes to 0, below kMin[2] of 0x80, and
                // becomes U+FFFD.
                static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
                if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                    cp = 0xFFFD;
                    // Only the lead byte is consumed, so the following bytes are examined again;
                    // stray continuation bytes each become their own U+FFFD.
                    len = 1;
                }
            }
        }
        // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving D83D then DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A high surrogate without a following low one, or a low one alone, is written as the
            // three bytes EF BF BD.
            cp = 0xFFFD; // lone surrogate
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {
template <typename Ch> Ch FoldAscii(Ch c) {
    // Only A to Z fold; every other character compares exactly.
    return (c >= 'A' && c <= 'Z') ? Ch(c - 'A' + 'a') : c;
}

template <typename View> bool EqualsNoCaseImpl(View a, View b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}
} // namespace

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return EqualsNoCaseImpl(a, b);
}
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return EqualsNoCaseImpl(a, b);
}

std::string_view TrimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Only spaces and tabs are trimmed; an empty or all-blank input gives an empty view.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace platform
