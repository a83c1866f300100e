#include "platform/Module.h"

#include "platform/common/ResourceTable.h"

#include <map>
#include <mutex>

#include "platform/win32/Windows.h"

namespace platform {

std::string GetExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            return win32::Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

std::string GetExecutableDir() {
    std::string path = GetExecutablePath();
    auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string{} : path.substr(0, cut);
}

ModuleHandle GetModuleHandle() {
    return reinterpret_cast<ModuleHandle>(GetModuleHandleW(nullptr));
}

std::span<const std::uint8_t> FindResource(std::string_view type, int id) {
    // A registered block takes the place of the module's own resource of that name.
    if (auto registered = FindRegisteredResource(type, id); !registered.empty())
        return registered;
    // The resources the resource compiler linked into the executable: they stay mapped for the
    // life of the process, so the span stays valid.
    HMODULE module = GetModuleHandleW(nullptr);
    std::wstring typeName = win32::Wide(type);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), typeName.c_str());
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    DWORD size = SizeofResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0)
        return {};
    return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bytes), size);
}

} // namespace platform
