#include "platform/Shell.h"

#include "platform/LastError.h"
#include "platform/win32/Windows.h"

#include <shellapi.h>
#undef ShellExecute

namespace platform {

bool ShellExecute(std::string_view target, std::string_view parameters,
                  std::string_view directory) {
    std::wstring file = win32::Wide(target);
    std::wstring params = win32::Wide(parameters);
    std::wstring dir = win32::WidePath(directory);
    auto result = reinterpret_cast<intptr_t>(
        ::ShellExecuteW(nullptr, L"open", file.c_str(), params.empty() ? nullptr : params.c_str(),
                        dir.empty() ? nullptr : dir.c_str(), SW_SHOWNORMAL));
    // Results up to 32 are the shell's error codes; the common ones are the system's numbers.
    if (result <= 32) {
        SetLastError(result == 0 ? ERROR_NOT_ENOUGH_MEMORY : static_cast<uint32_t>(result));
        return false;
    }
    return true;
}

} // namespace platform
