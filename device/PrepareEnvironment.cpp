#include <optional>
#include <string>

#include "device/Binding.h"
#include "platform/Environment.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace device {

namespace {

bool gEnvironmentPrepared = false; // set once, never reset; touched by the starting thread only

// Room the folder values are read into: 292 UTF-16 characters, terminator included.
constexpr uint32_t kFolderBytes = 584;

std::optional<std::string> ReadInstallDir(std::u16string_view keyPath) {
    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyEx(platform::Hive::LocalMachine, keyPath, platform::KEY_READ, &key) !=
            platform::ERROR_SUCCESS &&
        platform::RegOpenKeyEx(platform::Hive::CurrentUser, keyPath, platform::KEY_READ, &key) !=
            platform::ERROR_SUCCESS)
        return std::nullopt;
    char16_t folder[kFolderBytes / 2] = {};
    uint32_t size = kFolderBytes;
    uint32_t type = 0;
    long rc = platform::RegQueryValueEx(key, u"InstallDir", &type, folder, &size);
    platform::RegCloseKey(key);
    // Only a text names a folder; a value of another type is as good as none.
    if (rc != platform::ERROR_SUCCESS ||
        (type != platform::REG_SZ && type != platform::REG_EXPAND_SZ))
        return std::nullopt;
    folder[kFolderBytes / 2 - 1] = 0; // a value that filled the room still ends here
    return platform::Utf16ToUtf8(folder);
}

} // namespace

int MdPrepareEnvironment() {
    if (gEnvironmentPrepared)
        return 0;
    auto deviceSupport = ReadInstallDir(u"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support");
    if (!deviceSupport)
        return -1;
    auto applicationSupport = ReadInstallDir(u"SOFTWARE\\Apple Inc.\\Apple Application Support");
    if (!applicationSupport)
        return -1;

    auto windir = platform::GetEnvironmentVariable("windir");
    if (!windir) {
        // Stored unexpanded, as the system would leave a reference it cannot resolve.
        platform::SetEnvironmentVariable("windir", "%SystemRoot%");
        windir = platform::GetEnvironmentVariable("windir");
    }
    // Built in a growing string, so neither long folders nor a long windir can overflow it.
    std::string path = *deviceSupport + ";" + *applicationSupport + ";";
    if (windir)
        path += ";" + *windir + "\\system32;";
    path += platform::GetEnvironmentVariable("PATH").value_or("");
    platform::SetEnvironmentVariable("PATH", path);
    gEnvironmentPrepared = true;
    return 0;
}

} // namespace device
