#pragma once
// The skin archive: a private copy of the ZIP bytes linked into the program as resource
// "SKIN"/129, and whole-entry reads from it through zziplib.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Module.h"

namespace ui {

inline constexpr std::string_view kSkinResourceType = "SKIN";
inline constexpr int kSkinResourceId = 129;

// One archive: its bytes, their size and the read position that the ZIP library's callbacks
// move. The callbacks reach the object through `handle`, a small non-zero number (the library
// passes an int, too narrow for a pointer here).
struct SkinArchive {
    explicit SkinArchive(std::span<const std::uint8_t> bytes);
    ~SkinArchive();
    SkinArchive(const SkinArchive&) = delete;
    SkinArchive& operator=(const SkinArchive&) = delete;

    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    int handle = 0;
    // Entries are read on the UI thread; the lock only keeps a stray second reader from moving
    // the shared read position under the first.
    std::mutex readLock;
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
