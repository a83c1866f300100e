#include "ui/skin/SkinArchive.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

#include <zzip/lib.h>
#include <zzip/plugin.h>

#include "platform/Text.h"

namespace ui {

namespace {

// Live archives by handle. zziplib refuses descriptor 0, so handles start at 1.
struct HandleTable {
    // Archives come and go on any thread (tests make their own): one lock over the map.
    std::mutex lock;
    std::map<int, SkinArchive*> archives;
    int next = 1;
};

HandleTable& Handles() {
    static HandleTable table;
    return table;
}

SkinArchive* FromHandle(int fd) {
    auto& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.archives.find(fd);
    return it == t.archives.end() ? nullptr : it->second;
}

// The archive's own callbacks: the library reads, seeks and sizes the in-memory copy. Open is
// never used (the directory is opened on a handle), and close leaves the copy alive.
int ArchiveOpen(zzip_char_t*, int, ...) {
    return -1;
}

int ArchiveClose(int) {
    return 0;
}

zzip_ssize_t ArchiveRead(int fd, void* buffer, zzip_size_t length) {
    SkinArchive* a = FromHandle(fd);
    if (!a)
        return -1;
    if (a->position >= a->bytes.size())
        return 0;
    std::size_t n = std::min<std::size_t>(length, a->bytes.size() - a->position);
    std::copy_n(a->bytes.data() + a->position, n, static_cast<std::uint8_t*>(buffer));
    a->position += n;
    return static_cast<zzip_ssize_t>(n);
}

zzip_off_t ArchiveSeek(int fd, zzip_off_t offset, int whence) {
    SkinArchive* a = FromHandle(fd);
    if (!a)
        return -1;
    zzip_off_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<zzip_off_t>(a->position);
    else if (whence == SEEK_END)
        base = static_cast<zzip_off_t>(a->bytes.size());
    else if (whence != SEEK_SET)
        return -1;
    if (offset < -base || offset > (static_cast<zzip_off_t>(1) << 40))
        return -1;
    a->position = static_cast<std::size_t>(base + offset);
    return base + offset;
}

zzip_off_t ArchiveSize(int fd) {
    SkinArchive* a = FromHandle(fd);
    return a ? static_cast<zzip_off_t>(a->bytes.size()) : -1;
}

zzip_plugin_io_handlers MakeArchiveIo() {
    zzip_plugin_io_handlers io{};
    io.fd.open = ArchiveOpen;
    io.fd.close = ArchiveClose;
    io.fd.read = ArchiveRead;
    io.fd.seeks = ArchiveSeek;
    io.fd.filesize = ArchiveSize;
    io.fd.sys = 0; // no memory mapping: the bytes are already in memory
    io.fd.type = 0;
    return io;
}

const zzip_plugin_io_handlers kArchiveIo = MakeArchiveIo();

// Written once on the main thread during start-up, read afterwards: no lock needed.
SkinArchive* gCurrent = nullptr;

constexpr std::size_t kMaxPathBytes = 255;

} // namespace

SkinArchive::SkinArchive(std::span<const std::uint8_t> data) : bytes(data.begin(), data.end()) {
    auto& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    // Handles wrap around before the int overflows, skipping any still in use.
    do {
        handle = t.next;
        t.next = t.next == std::numeric_limits<int>::max() ? 1 : t.next + 1;
    } while (t.archives.count(handle) != 0);
    t.archives[handle] = this;
}

SkinArchive::~SkinArchive() {
    auto& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    t.archives.erase(handle);
}

int OpenSkinArchive(platform::ModuleHandle) {
    // The resource table belongs to the executable; the module handle names it but is not needed
    // to find it. The copy is never freed: the archive serves until the process ends.
    auto bytes = platform::FindResource(kSkinResourceType, kSkinResourceId);
    gCurrent = new SkinArchive(bytes);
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

    std::lock_guard<std::mutex> guard(archive->readLock);
    archive->position = 0;
    zzip_error_t error = ZZIP_NO_ERROR;
    ZZIP_DIR* dir = zzip_dir_fdopen_ext_io(archive->handle, &error, nullptr, &kArchiveIo);
    if (!dir)
        return {};
    std::vector<std::uint8_t> result;
    ZZIP_DIRENT entry;
    while (zzip_dir_read(dir, &entry)) {
        if (!entry.d_name || !platform::EqualsNoCase(std::string_view(entry.d_name), name))
            continue;
        ZZIP_FILE* file = zzip_file_open(dir, entry.d_name, 0);
        if (file && entry.st_size >= 0) {
            // The buffer grows with the bytes that really arrive, so a damaged header that
            // promises gigabytes costs nothing before the short read shows the damage.
            std::size_t size = static_cast<std::size_t>(entry.st_size);
            constexpr std::size_t kChunk = 64 * 1024;
            std::size_t got = 0;
            while (got < size) {
                std::size_t want = std::min(kChunk, size - got);
                result.resize(got + want);
                zzip_ssize_t n = zzip_file_read(file, result.data() + got, want);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            if (got == size) {
                result.resize(size + 2, 0);
                if (outSize)
                    *outSize = size;
            } else {
                result.clear(); // a damaged entry reads as no entry
            }
        }
        if (file)
            zzip_file_close(file);
        break;
    }
    zzip_dir_close(dir);
    return result;
}

} // namespace ui
