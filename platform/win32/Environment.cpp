#include "platform/Environment.h"

#include <cstdlib>

#include "platform/win32/Windows.h"

#include <shlobj.h> // needs the declarations above

namespace platform {

std::optional<std::string> GetEnvironmentVariable(std::string_view name) {
    std::wstring key = win32::Wide(name);
    DWORD n = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (n == 0)
        return std::nullopt; // absent (an empty value also answers 1: room for the zero)
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(key.c_str(), value.data(), n);
    value.resize(n);
    return win32::Narrow(value);
}

bool SetEnvironmentVariable(std::string_view name, std::optional<std::string_view> value) {
    std::wstring key = win32::Wide(name);
    if (!value)
        return SetEnvironmentVariableW(key.c_str(), nullptr) != 0 ||
               ::GetLastError() == ERROR_ENVVAR_NOT_FOUND;
    return SetEnvironmentVariableW(key.c_str(), win32::Wide(*value).c_str()) != 0;
}

std::string GetAppDataFolder() {
    // VIGIL_APPDATA moves the folder for tests, as on every platform.
    if (auto v = GetEnvironmentVariable("VIGIL_APPDATA"); v && !v->empty())
        return *v;
    wchar_t path[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE))
        return {};
    return win32::Narrow(path);
}

int GetOsMajorVersion() {
    // VIGIL_OS_MAJOR overrides the system's answer, so tests reach the older layouts.
    if (auto v = GetEnvironmentVariable("VIGIL_OS_MAJOR"); v && !v->empty()) {
        char* end = nullptr;
        long n = strtol(v->c_str(), &end, 10);
        if (end && *end == '\0' && n > 0 && n < 1000)
            return static_cast<int>(n);
    }
    // The version-reporting call of the system library answers the real version; the older
    // kernel call answers whatever the program's manifest claims to support.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        auto fn = reinterpret_cast<RtlGetVersionFn>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        if (fn && fn(&info) == 0)
            return static_cast<int>(info.dwMajorVersion);
    }
    return 10;
}

bool Is64BitSystem() {
    // The native architecture, not the program's: a 32-bit build on a 64-bit system answers yes.
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
    case PROCESSOR_ARCHITECTURE_ARM64:
    case PROCESSOR_ARCHITECTURE_IA64:
        return true;
    default:
        return false;
    }
}

} // namespace platform
