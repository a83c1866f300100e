#include "platform/Module.h"

#include "platform/common/ResourceTable.h"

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

std::span<const std::uint8_t> FindResource(std::string_view type, int id) {
    // The program's resources are the blocks linked in and registered at start-up.
    return FindRegisteredResource(type, id);
}

} // namespace platform
