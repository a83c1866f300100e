#pragma once
// The readers of layout keys that the builders use: section "Frame" for id 0, else the decimal
// control id. Absent files, sections and keys read 0 or empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// Reader capacities in characters, terminator included.
inline constexpr std::size_t kIntValueChars = 128;
inline constexpr std::size_t kColorValueChars = 64;

int GetSkinInt(std::u16string_view path, int id, std::u16string_view key);

// Copies at most capacity - 1 characters of the trimmed value into `out`. Always returns 1.
int GetSkinString(std::u16string_view path, int id, std::u16string_view key, std::u16string& out,
                  std::size_t capacity);

// A colour key (0xAARRGGBB); absent or empty reads 0.
std::uint32_t GetSkinColor(std::u16string_view path, int id, std::u16string_view key);

} // namespace ui
