#include <string>

#include "device/Binding.h"
#include "log/Log.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Text.h"

namespace device {

namespace {
constexpr uint32_t kErrorBadFormat = 193; // the loader found the file but could not load it
} // namespace

void* MdLoadLibrary(std::u16string_view fileName) {
    std::string name = platform::Utf16ToUtf8(fileName);
    std::string searchPath = platform::GetEnvironmentVariable("PATH").value_or("");
    // MdPrepareEnvironment separates its folders with ';'; what it keeps of the inherited PATH
    // uses this platform's ':'. Both separate entries here, and empty entries (";;") are skipped.
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find_first_of(";:", start);
        if (end == std::string::npos)
            end = searchPath.size();
        std::string folder = platform::NativePath(searchPath.substr(start, end - start));
        start = end + 1;
        if (folder.empty())
            continue;
        if (folder.back() != '/')
            folder += '/';
        std::string candidate = folder + name;
        if (!platform::PathExists(candidate) || platform::IsDirectory(candidate))
            continue;
        std::string error;
        if (void* library = platform::OpenDynamicLibrary(candidate, &error))
            return library;
        logging::Log("MdLoadLibrary %s: %s", candidate.c_str(), error.c_str());
        platform::SetLastError(kErrorBadFormat);
        return nullptr;
    }
    platform::SetLastError(platform::ERROR_MOD_NOT_FOUND);
    return nullptr;
}

} // namespace device
