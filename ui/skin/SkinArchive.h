#pragma once
// The skin archive: a private copy of the ZIP bytes linked into the program as resource
// "SKIN"/129, and whole-entry reads from it through minizip's reader (the same library on every
// platform), which reads the bytes in memory through callbacks of our own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Module.h"

namespace ui {

inline constexpr std::string_view kSkinResourceType = "SKIN";
inline constexpr int kSkinResourceId = 129;

// One archive: a private copy of its bytes. Every read opens its own view of the copy, so reads
// share nothing but the bytes, which never change.
struct SkinArchive {
    explicit SkinArchive(std::span<const std::uint8_t> bytes);
    SkinArchive(const SkinArchive&) = delete;
    SkinArchive& operator=(const SkinArchive&) = delete;

    std::vector<std::uint8_t> bytes;
};

// Copies resource SKIN/129 of the module into a new archive and makes it the process-wide one.
// Returns 1. A missing resource leaves an empty archive, from which every read finds nothing.
int OpenSkinArchive(platform::ModuleHandle module);

// The process-wide archive (null before OpenSkinArchive), and a way for tests to put their own in
// its place. The archive lives to the end of the process.
SkinArchive* CurrentSkinArchive();
void SetCurrentSkinArchive(SkinArchive* archive);

// Reads the whole entry named `path` (matched without regard to case, first match in directory
// order). Returns the entry's bytes followed by two zero bytes, and its size in `outSize`; an
// empty vector when the archive is empty or damaged or holds no such entry.
std::vector<std::uint8_t> ReadSkinEntry(SkinArchive* archive, std::u16string_view path,
                                        std::size_t* outSize);

} // namespace ui
