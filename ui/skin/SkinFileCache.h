#pragma once
// Layout texts by path hash: each present file is read from the archive once and kept for the
// life of the process; a missing one is looked up again on every read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

// h = (h + c) * 10 over the path's UTF-16 units, modulo 2^64. Paths with equal hashes share one
// entry; the first one loaded wins.
std::uint64_t SkinPathHash(std::u16string_view path);

class SkinFileCache {
public:
    // Reads one entry: its bytes plus two zero bytes, or empty (the shape of ReadSkinEntry).
    using Reader = std::function<std::vector<std::uint8_t>(std::u16string_view, std::size_t*)>;

    explicit SkinFileCache(Reader reader) : reader_(std::move(reader)) {}

    // The layout text of `path` (UTF-16LE up to its terminating zero), or null when the entry is
    // missing or empty. The text stays valid for the life of the cache.
    const std::u16string* Text(std::u16string_view path);

private:
    Reader reader_;
    // Frames are built on the UI thread; the lock only guards against a stray second reader.
    std::mutex lock_;
    std::unordered_map<std::uint64_t, std::u16string> texts_;
};

// The process-wide cache over the current skin archive.
const std::u16string* GetSkinFileText(std::u16string_view path);

} // namespace ui
