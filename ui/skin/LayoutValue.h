#pragma once
// The layout file syntax: the key lookup that both skin readers use, and the value forms.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// Examined length of a section body; the skin's files stay far below it.
inline constexpr std::size_t kMaxSectionChars = 20239;

// Looks `key` up in section `section` of the layout `text` (both names without regard to case):
// the first "[section]" of the text, its body up to the next "[", the first occurrence of the key
// followed by "=" or a blank, the value after the next "=" up to the line feed. At most
// capacity - 1 characters are kept, then blanks are trimmed from both ends. Returns 1 when the
// key was found (the value may be empty), else 0 with `out` empty.
int FindLayoutValue(std::u16string_view section, std::u16string_view key, std::u16string& out,
                    std::size_t capacity, std::u16string_view text);

// Integer form: optional sign and decimal digits, stopping at the first other character ("1r"
// reads 1); no digits read 0.
int ParseSkinInt(std::u16string_view value);

// Colour form: unsigned hexadecimal 0xAARRGGBB with an optional 0x, leading blanks skipped,
// stopping at the first other character; empty reads 0.
std::uint32_t ParseSkinColor(std::u16string_view value);

} // namespace ui
