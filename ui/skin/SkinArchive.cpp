#include "ui/skin/SkinArchive.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unzip.h>

#include "platform/Text.h"

namespace ui {

namespace {

// One read's view of an archive: the bytes and a position. The library passes it back to every
// callback as its stream; nothing else refers to it, so it needs no lock.
struct MemoryStream {
    const std::vector<std::uint8_t>* bytes = nullptr;
    std::uint64_t position = 0;
};

voidpf StreamOpen(voidpf opaque, const void*, int) {
    return opaque; // the stream is the read's own view, made before the archive is opened
}

uLong StreamRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    if (s->position >= s->bytes->size())
        return 0;
    auto n = static_cast<uLong>(std::min<std::uint64_t>(size, s->bytes->size() - s->position));
    std::copy_n(s->bytes->data() + s->position, n, static_cast<std::uint8_t*>(buffer));
    s->position += n;
    return n;
}

uLong StreamWrite(voidpf, voidpf, const void*, uLong) {
    return 0; // the archive is only ever read
}

ZPOS64_T StreamTell(voidpf, voidpf stream) {
    return static_cast<MemoryStream*>(stream)->position;
}

long StreamSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = s->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = s->bytes->size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // Offsets are unsigned here; a sum that wraps or lands far past the end is refused.
    if (offset > (std::uint64_t{1} << 40) || base + offset > s->bytes->size() + (1u << 20))
        return -1;
    s->position = base + offset;
    return 0;
}

int StreamClose(voidpf, voidpf) {
    return 0; // the view lives on the reader's stack
}

int StreamError(voidpf, voidpf) {
    return 0;
}

// Written once on the main thread during start-up, read afterwards: no lock needed.
SkinArchive* gCurrent = nullptr;

constexpr std::size_t kMaxPathBytes = 255;

// Reads the entry the archive stands at, whole. Empty when it is damaged.
std::vector<std::uint8_t> ReadCurrentEntry(unzFile zip, std::uint64_t size, std::size_t* outSize) {
    std::vector<std::uint8_t> result;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return result;
    // The buffer grows with the bytes that really arrive, so a damaged header that promises
    // gigabytes costs nothing before the short read shows the damage.
    constexpr std::size_t kChunk = 64 * 1024;
    std::uint64_t got = 0;
    bool damaged = false;
    while (got < size) {
        auto want = static_cast<unsigned>(std::min<std::uint64_t>(kChunk, size - got));
        result.resize(static_cast<std::size_t>(got + want));
        int n = unzReadCurrentFile(zip, result.data() + got, want);
        if (n <= 0) {
            damaged = true;
            break;
        }
        got += static_cast<unsigned>(n);
    }
    // Closing checks the entry's checksum once all of it was read.
    if (unzCloseCurrentFile(zip) != UNZ_OK || damaged || got != size)
        return {};
    result.resize(static_cast<std::size_t>(size) + 2, 0);
    if (outSize)
        *outSize = static_cast<std::size_t>(size);
    return result;
}

} // namespace

SkinArchive::SkinArchive(std::span<const std::uint8_t> data) : bytes(data.begin(), data.end()) {}

int OpenSkinArchive(platform::ModuleHandle) {
    // The resource table belongs to the executable; the module handle names it but is not needed
    // to find it. Copies serve until the process ends (frames may still read the one they were
    // made from), so opening the same bytes again reuses their copy instead of making another.
    // Only the thread that sets up the interface opens archives; the list is never destroyed,
    // so no reader late in the process's exit finds its archive gone.
    static auto& opened = *new std::vector<std::unique_ptr<SkinArchive>>;
    auto bytes = platform::FindResource(kSkinResourceType, kSkinResourceId);
    auto same = std::find_if(opened.begin(), opened.end(), [&](const auto& archive) {
        return std::equal(archive->bytes.begin(), archive->bytes.end(), bytes.begin(), bytes.end());
    });
    if (same == opened.end())
        same = opened.insert(opened.end(), std::make_unique<SkinArchive>(bytes));
    gCurrent = same->get();
    return 1;
}

SkinArchive* CurrentSkinArchive() {
    return gCurrent;
}

void SetCurrentSkinArchive(SkinArchive* archive) {
    gCurrent = archive;
}

std::vector<std::uint8_t> ReadSkinEntry(SkinArchive* archive, std::u16string_view path,
                                        std::size_t* outSize) {
    if (outSize)
        *outSize = 0;
    if (!archive || archive->bytes.empty())
        return {};
    std::string name = platform::Utf16ToUtf8(path);
    if (name.size() > kMaxPathBytes)
        name.resize(kMaxPathBytes);

    MemoryStream stream{&archive->bytes, 0};
    zlib_filefunc64_def io{};
    io.zopen64_file = StreamOpen;
    io.zread_file = StreamRead;
    io.zwrite_file = StreamWrite;
    io.ztell64_file = StreamTell;
    io.zseek64_file = StreamSeek;
    io.zclose_file = StreamClose;
    io.zerror_file = StreamError;
    io.opaque = &stream;
    unzFile zip = unzOpen2_64("skin", &io);
    if (!zip)
        return {};
    std::vector<std::uint8_t> result;
    char entryName[kMaxPathBytes + 2];
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, entryName, sizeof entryName, nullptr, 0, nullptr,
                                    0) != UNZ_OK)
            break;
        if (info.size_filename > kMaxPathBytes + 1 ||
            !platform::EqualsNoCase(std::string_view(entryName), name))
            continue;
        result = ReadCurrentEntry(zip, info.uncompressed_size, outSize);
        break; // the first match in directory order answers, damaged or not
    }
    unzClose(zip);
    return result;
}

} // namespace ui
