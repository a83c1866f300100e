#pragma once
// Version blocks for the stand-in programs: the VS_VERSIONINFO bytes a Windows executable carries,
// a minimal PE file holding them as its version resource, and the stamping of another block over
// the one a program carries (its version resource on Windows, its version section on POSIX
// systems; see platform/FileVersion.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileVersion.h"

namespace sim {

// Capacity of the version section that native stand-ins reserve.
constexpr size_t kVersionSectionBytes = 1024;

// A VS_VERSIONINFO block with a fixed file-info part (numbers taken from `fileVersion`, "2, 0, 7,
// 6"), one string table `language` holding "FileVersion" = `fileVersion`, and a translation entry.
std::vector<uint8_t> BuildVersionInfo(std::string_view fileVersion,
                                      std::string_view language = platform::kVersionLanguageBlock);

// A small PE32+ file whose resource section holds `block` as its RT_VERSION resource; no resource
// section at all when `block` is empty.
std::vector<uint8_t> BuildPeImage(const std::vector<uint8_t>& block);

// Replaces the version block of the PE or ELF image `image` with `block`, zero-padded over the
// whole space its carrier gives it (the version resource's data, or the version section); an
// empty block clears it, so the program carries no version. False, leaving the image as it was,
// when the image has no version block or the block does not fit.
bool StampVersion(std::string& image, const std::vector<uint8_t>& block);
// The same on the file at `path`, changed in place (it keeps its permissions).
bool StampFileVersion(const std::string& path, const std::vector<uint8_t>& block);

} // namespace sim
