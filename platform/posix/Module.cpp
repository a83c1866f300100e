#include "platform/Module.h"

#include <map>
#include <mutex>
#include <unistd.h>

namespace platform {

std::string GetExecutablePath() {
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        return {};
    path.resize(static_cast<size_t>(n));
    return path;
}

std::string GetExecutableDir() {
    std::string path = GetExecutablePath();
    auto cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string{} : path.substr(0, cut);
}

ModuleHandle GetModuleHandle() {
    // The executable is the only module that owns windows; any stable non-zero value names it.
    static const char anchor = 0;
    return reinterpret_cast<ModuleHandle>(&anchor);
}

namespace {
struct ResourceTable {
    // Registration happens from static initialisers and lookups from any thread: one lock.
    std::mutex lock;
    std::map<std::pair<std::string, int>, std::span<const std::uint8_t>> entries;
};
ResourceTable& Resources() {
    static ResourceTable table;
    return table;
}
} // namespace

void RegisterResource(std::string_view type, int id, std::span<const std::uint8_t> bytes) {
    auto& t = Resources();
    std::lock_guard<std::mutex> guard(t.lock);
    t.entries[{std::string(type), id}] = bytes;
}

std::span<const std::uint8_t> FindResource(std::string_view type, int id) {
    auto& t = Resources();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find({std::string(type), id});
    return it == t.entries.end() ? std::span<const std::uint8_t>{} : it->second;
}

} // namespace platform
