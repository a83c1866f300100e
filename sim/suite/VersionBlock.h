#pragma once
// Version blocks for the stand-in programs: the VS_VERSIONINFO bytes a Windows executable carries,
// a minimal PE file holding them as its version resource, and the stamping of the same block into
// the version section of a native program (see platform/FileVersion.h).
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

// Writes `block` (zero-padded) into the version section of the ELF file at `path`; an empty block
// clears it, so the file carries no version. False when the file has no such section or the block
// does not fit.
bool StampElfVersion(const std::string& path, const std::vector<uint8_t>& block);

} // namespace sim
