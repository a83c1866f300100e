/*
 * Loads libraries and looks up their exports on Windows. OpenDynamicLibrary uses the documented
 * loader. LoadLibraryFromSearchPath calls ntdll's LdrLoadDll directly so that a caller-chosen
 * search path is used to find the file name. A failure leaves a system error number for
 * GetLastError and, when asked for, a message text.
 */
#include "platform/DynamicLibrary.h"

#include "platform/LastError.h"
#include "platform/win32/Windows.h"

#include <winternl.h> // needs the declarations above

namespace platform {

namespace {
// The system loader's own entry, which takes the search path as an argument.
using LdrLoadDllFn = LONG(NTAPI*)(const wchar_t* searchPath, ULONG* flags, UNICODE_STRING* name,
                                  void** handle);
constexpr LONG kStatusDllNotFound = static_cast<LONG>(0xC0000135);
} // namespace

void* OpenDynamicLibrary(const std::string& path, std::string* error) {
    // The library's own folder is searched first for the libraries it needs in turn.
    HMODULE library =
        LoadLibraryExW(win32::WidePath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Only a failed load fills *error; with a null error pointer the message is skipped, but the
    // thread's last error still holds the number.
    if (!library && error)
        *error = win32::SystemMessage(::GetLastError());
    return reinterpret_cast<void*>(library);
}

void* FindExport(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void* LoadLibraryFromSearchPath(std::string_view fileName, std::string_view searchPath,
                                std::string* triedPath, std::string* error) {
    // The entry point is looked up once per process. If it is missing, load stays null and every
    // call fails as not found.
    static const auto load = reinterpret_cast<LdrLoadDllFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrLoadDll")));
    std::wstring name = win32::WidePath(fileName);
    std::wstring path = win32::WidePath(searchPath);
    if (!load || name.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    UNICODE_STRING text{};
    text.Buffer = name.data();
    // UNICODE_STRING lengths count bytes without a terminator, so a 5-character name gives a
    // Length of 10.
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    void* handle = nullptr;
    LONG status = load(path.c_str(), nullptr, &text, &handle);
    if (status >= 0 && handle)
        return handle;
    // A missing file sets only ERROR_MOD_NOT_FOUND. Any other failure also reports the name tried
    // and the converted message, then sets ERROR_BAD_EXE_FORMAT.
    if (status == kStatusDllNotFound) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (triedPath)
        *triedPath = std::string(fileName);
    if (error) {
        using ToDosErrorFn = ULONG(NTAPI*)(LONG);
        static const auto toDos = reinterpret_cast<ToDosErrorFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlNtStatusToDosError")));
        *error = win32::SystemMessage(toDos ? toDos(status) : static_cast<DWORD>(status));
    }
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
}

} // namespace platform
