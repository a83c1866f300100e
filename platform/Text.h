#pragma once
// Conversions between the program's byte strings (UTF-8 is this platform's local code page) and
// the UTF-16 text that registry values, layout files and interface texts use.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The system's local ANSI code page (65001 where it is UTF-8, as on this platform) and the
// conversions between it and UTF-16, for byte texts that other programs read or write in it.
// Characters the code page lacks become '?'.
uint32_t GetAnsiCodePage();
std::u16string AnsiToUtf16(std::string_view text);
std::string Utf16ToAnsi(std::u16string_view text);
// ASCII-only case folding, the way the registry and the skin archive compare names.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
// The text without the blanks (spaces and tabs) at its ends.
std::string_view TrimBlanks(std::string_view text);
// The value of one hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(char32_t c) {
    return (c >= '0' && c <= '9')   ? int(c - '0')
           : (c >= 'a' && c <= 'f') ? int(c - 'a' + 10)
           : (c >= 'A' && c <= 'F') ? int(c - 'A' + 10)
                                    : -1;
}

} // namespace platform
