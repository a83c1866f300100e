// The real registry: the interface's calls go to the system's wide-character functions. Key
// paths and value names are UTF-16 already; data passes through unchanged.
#include "platform/Registry.h"

#include <vector>

#include "platform/win32/Windows.h"

namespace platform {

namespace {
// The predefined keys by number: the system's macros for them name a type this namespace hides.
::HKEY Root(Hive hive) {
    ULONG_PTR root = hive == Hive::LocalMachine ? 0x80000002u : 0x80000001u;
    return reinterpret_cast<::HKEY>(root);
}
::HKEY Native(HKEY key) {
    return reinterpret_cast<::HKEY>(key);
}
// Names end at the view's end; the system wants them zero-terminated.
std::wstring Z(std::u16string_view text) {
    return win32::Wide16(text);
}
} // namespace

long RegOpenKeyEx(Hive hive, std::u16string_view path, uint32_t access, HKEY* key) {
    ::HKEY opened = nullptr;
    long rc = RegOpenKeyExW(Root(hive), Z(path).c_str(), 0, access, &opened);
    *key = rc == ERROR_SUCCESS ? reinterpret_cast<HKEY>(opened) : nullptr;
    return rc;
}

long RegCreateKeyEx(Hive hive, std::u16string_view path, uint32_t access, HKEY* key) {
    ::HKEY opened = nullptr;
    long rc = RegCreateKeyExW(Root(hive), Z(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              access, nullptr, &opened, nullptr);
    *key = rc == ERROR_SUCCESS ? reinterpret_cast<HKEY>(opened) : nullptr;
    return rc;
}

long RegQueryValueEx(HKEY key, std::u16string_view name, uint32_t* type, void* data,
                     uint32_t* size) {
    DWORD t = 0, n = size ? *size : 0;
    long rc = RegQueryValueExW(Native(key), Z(name).c_str(), nullptr, &t, static_cast<BYTE*>(data),
                               size ? &n : nullptr);
    if (type)
        *type = t;
    if (size)
        *size = n;
    return rc;
}

long RegSetValueEx(HKEY key, std::u16string_view name, uint32_t type, const void* data,
                   uint32_t size) {
    return RegSetValueExW(Native(key), Z(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                          size);
}

long RegDeleteValue(HKEY key, std::u16string_view name) {
    return RegDeleteValueW(Native(key), Z(name).c_str());
}

long RegCloseKey(HKEY key) {
    return key ? ::RegCloseKey(Native(key)) : ERROR_INVALID_HANDLE;
}

long RegDeleteKey(Hive hive, std::u16string_view path) {
    return RegDeleteKeyW(Root(hive), Z(path).c_str());
}

std::optional<std::u16string> RegReadString(Hive hive, std::u16string_view path,
                                            std::u16string_view name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(hive, path, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    uint32_t type = 0, size = 0;
    std::optional<std::u16string> result;
    if (RegQueryValueEx(key, name, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<char16_t> text(size / 2 + 1, u'\0');
        if (RegQueryValueEx(key, name, &type, text.data(), &size) == ERROR_SUCCESS)
            result = std::u16string(text.data()); // the text ends at its first zero
    }
    RegCloseKey(key);
    return result;
}

bool RegWriteString(Hive hive, std::u16string_view path, std::u16string_view name,
                    std::u16string_view value) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(hive, path, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    std::u16string text(value);
    long rc = RegSetValueEx(key, name, REG_SZ, text.c_str(),
                            static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::string RegistryFilePath() {
    return {}; // the system keeps the registry
}

std::string RegistryLastFailure() {
    return {}; // no file to describe: the system's error number is the last error
}

} // namespace platform
