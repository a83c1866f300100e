#pragma once
// The version text that an executable carries: the "FileVersion" string of the version resource
// block (VS_VERSIONINFO) under "\StringFileInfo\<language and code page>\FileVersion".
//
// Two carriers are read:
// - a PE file (Windows executable): the first RT_VERSION resource of its resource section;
// - an ELF file (a native program of this platform): the same VS_VERSIONINFO bytes at the start of
//   the section named kVersionSectionName, so native stand-ins carry a version the same way.
// Every length and offset in the file is checked against the bytes read: a damaged or hostile
// file gives nullopt, never a read outside them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Name of the ELF section that holds a VS_VERSIONINFO block.
inline constexpr std::string_view kVersionSectionName = ".vigil_version";
// The language and code page block the program reads (Chinese, Simplified; Unicode).
inline constexpr std::string_view kVersionLanguageBlock = "080404b0";

// The UTF-8 text of "\StringFileInfo\<language>\<name>" in the image bytes of a PE or ELF file;
// nullopt when the file has no version block or no such string.
std::optional<std::string> ReadVersionString(std::span<const uint8_t> image,
                                             std::string_view language, std::string_view name);
// Where the version block lies in the image bytes of a PE or ELF file: the whole space its carrier
// gives it (the RT_VERSION resource's data, or the version section); nullopt when there is none.
// Writers may replace those bytes with another block padded with zeros.
struct VersionBlockPlace {
    uint64_t offset = 0;
    uint64_t size = 0;
};
std::optional<VersionBlockPlace> FindVersionBlock(std::span<const uint8_t> image);
// The same from a VS_VERSIONINFO block alone.
std::optional<std::string> ReadVersionStringFromBlock(std::span<const uint8_t> block,
                                                      std::string_view language,
                                                      std::string_view name);

// The file's "FileVersion" of kVersionLanguageBlock with commas turned into full stops and spaces
// dropped ("2, 0, 7, 6" gives "2.0.7.6"); empty when the file is missing, unreadable or carries
// no such block.
std::string GetFileVersionText(std::string_view path);

} // namespace platform
