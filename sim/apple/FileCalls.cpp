// The file service of the simulated devices, read-only: stat, open, read, close. Paths are the
// files a service exposes in the scenario, and every folder above them.
#include <cstring>
#include <type_traits>

#include "sim/apple/SimErrors.h"
#include "sim/apple/World.h"

using namespace sim;
using device::AFCConnectionRef;

namespace {

// File references are wide on purpose: a caller that cuts them to 32 bits names no open file.
uint64_t gNextReference = 0x100000001ull; // guarded by the world's lock

// Only trailing slashes are removed, and a lone "/" is kept: "/a/b//" gives "/a/b", "///" gives
// "/", and a null path gives "".
std::string Normalised(const char* path) {
    std::string p = path ? path : "";
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// The file at the path, a folder implied by the files below it (kind Directory), or nothing.
bool Resolve(const SimService& service, const std::string& path, SimFile* found) {
    // An exact entry wins, including an explicit "dir" file with its own size and times.
    if (auto it = service.files.find(path); it != service.files.end()) {
        *found = it->second;
        return true;
    }
    // Any stored path below the requested one makes it an implied directory with default size and
    // times. With only "/a/b.txt" stored, "/a" matches the prefix "/a/" and "/" matches the prefix
    // "/", but "/a/b" does not.
    std::string prefix = path == "/" ? "/" : path + "/";
    for (const auto& [name, file] : service.files)
        if (name.compare(0, prefix.size(), prefix) == 0) {
            *found = SimFile{};
            found->kind = SimFile::Kind::Directory;
            return true;
        }
    return false;
}

// The service behind a connection, under the world's lock.
const SimService* ServiceOf(FileConnection* connection) {
    // The service is looked up by name on each call rather than through a pointer kept in the
    // connection. Callers must hold the world's lock.
    auto it = connection->device->config.services.find(connection->service);
    return it == connection->device->config.services.end() ? nullptr : &it->second;
}

} // namespace

// Only sockets registered by AMDeviceSecureStartService are accepted, so a socket from
// AMDeviceStartService gives kAfcInvalidArgument. The uint32_t argument is ignored.
SIM_EXPORT int AFCConnectionOpen(device::MdSocket socket, uint32_t, AFCConnectionRef* out) {
    if (!out)
        return kAfcInvalidArgument;
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    auto it = world.secureSockets().find(socket);
    if (it == world.secureSockets().end())
        return kAfcInvalidArgument;
    // The connection copies the device pointer and service name from the service connection and
    // lives until AFCConnectionClose releases it.
    auto* connection = new FileConnection;
    connection->device = it->second->device;
    connection->service = it->second->service;
    *out = connection;
    return 0;
}

SIM_EXPORT int AFCConnectionSetSecureContext(AFCConnectionRef connection, void* context) {
    auto* c = As<FileConnection>(connection, kTypeFileConnection);
    if (!c)
        return kAfcInvalidArgument;
    // The context is only stored; nothing here reads it.
    c->secureContext = context;
    return 0;
}

SIM_EXPORT int AFCConnectionClose(AFCConnectionRef connection) {
    auto* c = As<FileConnection>(connection, kTypeFileConnection);
    if (!c)
        return kAfcInvalidArgument;
    c->Release();
    return 0;
}

SIM_EXPORT int AFCFileInfoOpen(AFCConnectionRef connection, const char* path,
                               device::AFCKeyValueRef* out) {
    auto* c = As<FileConnection>(connection, kTypeFileConnection);
    if (!c || !path || !out)
        return kAfcInvalidArgument;
    // The file is copied out under the lock, so the pairs are built after the lock is released
    // from a copy that VigilSimPutFile cannot change.
    SimFile file;
    {
        World& world = World::Get();
        std::lock_guard<std::mutex> guard(world.lock());
        const SimService* service = ServiceOf(c);
        if (!service || !Resolve(*service, Normalised(path), &file))
            return kAfcNotFound;
    }
    bool directory = file.kind == SimFile::Kind::Directory;
    // A reported size of zero or more wins, then 102 for a directory, then the byte count. For
    // example, a 1000-byte file gives st_size 1000 and st_blocks (1000+511)/512 = 2.
    int64_t size = file.reportedSize >= 0 ? file.reportedSize
                   : directory            ? 102
                                          : static_cast<int64_t>(file.bytes.size());
    const char* kind = directory                          ? "S_IFDIR"
                       : file.kind == SimFile::Kind::Link ? "S_IFLNK"
                                                          : "S_IFREG";
    auto* pairs = new KeyValue;
    pairs->pairs = {
        {"st_size", std::to_string(size)},
        {"st_blocks", std::to_string((size + 511) / 512)},
        {"st_nlink", directory ? "2" : "1"},
        {"st_ifmt", kind},
        {"st_mtime", std::to_string(file.modified) + "000000000"},
        {"st_birthtime", std::to_string(file.created) + "000000000"},
    };
    if (file.kind == SimFile::Kind::Link)
        pairs->pairs.emplace_back("LinkTarget", std::string(file.bytes.begin(), file.bytes.end()));
    *out = pairs;
    return 0;
}

SIM_EXPORT int AFCKeyValueRead(device::AFCKeyValueRef pairs, const char** key, const char** value) {
    auto* kv = As<KeyValue>(pairs, kTypeKeyValue);
    if (!kv || !key || !value)
        return kAfcInvalidArgument;
    // Pairs come out in insertion order. After the last one, key and value are set to null and the
    // result is still 0, which is how a caller detects the end.
    if (kv->next >= kv->pairs.size()) {
        *key = nullptr;
        *value = nullptr;
        return 0;
    }
    *key = kv->pairs[kv->next].first.c_str();
    *value = kv->pairs[kv->next].second.c_str();
    ++kv->next;
    return 0;
}

SIM_EXPORT int AFCKeyValueClose(device::AFCKeyValueRef pairs) {
    auto* kv = As<KeyValue>(pairs, kTypeKeyValue);
    if (!kv)
        return kAfcInvalidArgument;
    kv->Release();
    return 0;
}

SIM_EXPORT int AFCFileRefOpen(AFCConnectionRef connection, const char* path, uint64_t mode,
                              uint64_t* reference) {
    auto* c = As<FileConnection>(connection, kTypeFileConnection);
    if (!c || !path || !reference)
        return kAfcInvalidArgument;
    // Any mode other than read is refused before the path is resolved.
    if (mode != device::kAFCFileModeRead)
        return kAfcPermission; // the simulated devices are read-only
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    const SimService* service = ServiceOf(c);
    SimFile file;
    std::string normal = Normalised(path);
    if (!service || !Resolve(*service, normal, &file))
        return kAfcNotFound;
    // Only implied or explicit directories are refused. A link opens as a file, and reading it
    // yields its target text.
    if (file.kind == SimFile::Kind::Directory)
        return kAfcIsDirectory;
    // References are shared across all connections and only increase, starting at 0x100000001.
    uint64_t ref = gNextReference++;
    // Only the path and offset are kept; each read looks the content up again by path.
    c->files[ref] = OpenFile{normal, 0};
    *reference = ref;
    return 0;
}

SIM_EXPORT int AFCFileRefRead(AFCConnectionRef connection, uint64_t reference, void* buffer,
                              uint64_t* length) {
    auto* c = As<FileConnection>(connection, kTypeFileConnection);
    // *length is both the requested count and the count delivered.
    if (!c || !length || (*length > 0 && !buffer))
        return kAfcInvalidArgument;
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    auto open = c->files.find(reference);
    if (open == c->files.end())
        return kAfcInvalidArgument;
    const SimService* service = ServiceOf(c);
    // The default iterator is used only when there is no service, and the || below returns before
    // comparing it.
    auto file = service ? service->files.find(open->second.path) : decltype(service->files.end()){};
    if (!service || file == service->files.end())
        return kAfcNotFound; // replaced or gone since it was opened
    const std::vector<uint8_t>& bytes = file->second.bytes;
    // The offset is clamped because VigilSimPutFile may replace the file with fewer bytes. With 10
    // bytes at offset 8 and a request of 5, count is 2 and the offset becomes 10. The next read
    // delivers 0, which marks the end of the file.
    size_t offset = std::min(open->second.offset, bytes.size());
    size_t count = std::min<uint64_t>(*length, bytes.size() - offset);
    if (count > 0)
        memcpy(buffer, bytes.data() + offset, count);
    open->second.offset = offset + count;
    *length = count;
    return 0;
}

SIM_EXPORT int AFCFileRefClose(AFCConnectionRef connection, uint64_t reference) {
    auto* c = As<FileConnection>(connection, kTypeFileConnection);
    if (!c)
        return kAfcInvalidArgument;
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    // A reference closes only once; a second close, or a reference from another connection, gives
    // kAfcInvalidArgument.
    return c->files.erase(reference) == 1 ? 0 : kAfcInvalidArgument;
}

// These asserts check each exported signature against the matching function-pointer type in device
// at build time.
static_assert(std::is_same_v<decltype(&AFCConnectionOpen), device::AFCConnectionOpenFn>);
static_assert(std::is_same_v<decltype(&AFCConnectionSetSecureContext),
                             device::AFCConnectionSetSecureContextFn>);
static_assert(std::is_same_v<decltype(&AFCConnectionClose), device::AFCConnectionCloseFn>);
static_assert(std::is_same_v<decltype(&AFCFileInfoOpen), device::AFCFileInfoOpenFn>);
static_assert(std::is_same_v<decltype(&AFCKeyValueRead), device::AFCKeyValueReadFn>);
static_assert(std::is_same_v<decltype(&AFCKeyValueClose), device::AFCKeyValueCloseFn>);
static_assert(std::is_same_v<decltype(&AFCFileRefOpen), device::AFCFileRefOpenFn>);
static_assert(std::is_same_v<decltype(&AFCFileRefRead), device::AFCFileRefReadFn>);
static_assert(std::is_same_v<decltype(&AFCFileRefClose), device::AFCFileRefCloseFn>);
