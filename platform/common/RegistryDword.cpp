// Number values over the registry interface, the same on every backend.
#include "platform/Registry.h"

namespace platform {

// Opens the key read-only; gives nullopt when the key or value is missing or the value holds
// another type than REG_DWORD.
std::optional<uint32_t> RegReadDword(Hive hive, std::u16string_view path,
                                     std::u16string_view name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(hive, path, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    uint32_t type = 0, value = 0, size = sizeof value;
    long rc = RegQueryValueEx(key, name, &type, &value, &size);
    // The key is closed before the result is checked, so no return path keeps the handle open.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_DWORD)
        return std::nullopt;
    return value;
}

bool RegWriteDword(Hive hive, std::u16string_view path, std::u16string_view name, uint32_t value) {
    HKEY key = nullptr;
    // Creates missing keys along the path, then sets or replaces the value.
    if (RegCreateKeyEx(hive, path, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    long rc = RegSetValueEx(key, name, REG_DWORD, &value, sizeof value);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace platform
