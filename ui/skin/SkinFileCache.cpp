/*
 * Caches decoded UTF-16LE layout texts under a hash of the path, filling a miss through the reader
 * while the lock is held; GetSkinFileText ties one static cache to the current archive.
 */
#include "ui/skin/SkinFileCache.h"

#include "ui/skin/SkinArchive.h"

namespace ui {

std::uint64_t SkinPathHash(std::u16string_view path) {
    std::uint64_t h = 0;
    for (char16_t c : path)
        h = (h + c) * 10; // unsigned arithmetic wraps modulo 2^64
    return h;
}

const std::u16string* SkinFileCache::Text(std::u16string_view path) {
    std::uint64_t key = SkinPathHash(path);
    std::lock_guard<std::mutex> guard(lock_);
    if (auto it = texts_.find(key); it != texts_.end())
        return &it->second;
    std::size_t size = 0;
    std::vector<std::uint8_t> bytes = reader_(path, &size);
    if (bytes.empty() || size == 0)
        return nullptr;
    std::u16string text;
    text.reserve(size / 2);
    // Byte pairs form little-endian units; decoding stops at the first zero unit, normally the
    // appended terminator, and an odd trailing byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return &texts_.emplace(key, std::move(text)).first->second;
}

const std::u16string* GetSkinFileText(std::u16string_view path) {
    static SkinFileCache cache([](std::u16string_view entry, std::size_t* size) {
        return ReadSkinEntry(CurrentSkinArchive(), entry, size);
    });
    return cache.Text(path);
}

} // namespace ui
