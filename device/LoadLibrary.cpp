#include <string>

#include "device/Binding.h"
#include "log/Log.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "platform/LastError.h"
#include "platform/Text.h"

namespace device {

void* MdLoadLibrary(std::u16string_view fileName) {
    std::string name = platform::Utf16ToUtf8(fileName);
    std::string searchPath = platform::GetEnvironmentVariable("PATH").value_or("");
    std::string tried, error;
    void* library = platform::LoadLibraryFromSearchPath(name, searchPath, &tried, &error);
    if (!library) {
        uint32_t reason = platform::GetLastError();
        if (reason == platform::ERROR_BAD_EXE_FORMAT)
            logging::Log("MdLoadLibrary %s: %s", tried.c_str(), error.c_str());
        platform::SetLastError(reason); // the log's own file calls must not change the reason
    }
    return library;
}

} // namespace device
