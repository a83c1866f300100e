#include "app/SuiteRegistration.h"

#include <vector>

#include "app/VersionText.h"
#include "platform/FileVersion.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace app {

namespace {

// A REG_SZ value as UTF-8 cut to kSuiteValueMaxBytes; empty when missing or of another type.
std::string ReadTextValue(platform::HKEY key, std::u16string_view name) {
    uint32_t type = 0, size = 0;
    if (platform::RegQueryValueEx(key, name, &type, nullptr, &size) != platform::ERROR_SUCCESS ||
        type != platform::REG_SZ)
        return {};
    std::vector<char16_t> buffer(size / 2 + 1, u'\0');
    size = static_cast<uint32_t>(buffer.size() * 2);
    if (platform::RegQueryValueEx(key, name, &type, buffer.data(), &size) !=
        platform::ERROR_SUCCESS)
        return {};
    buffer.back() = u'\0';
    std::string text = platform::Utf16ToUtf8(std::u16string(buffer.data()));
    if (text.size() > kSuiteValueMaxBytes)
        text.resize(kSuiteValueMaxBytes);
    return text;
}

} // namespace

bool IsSuiteInstalled(std::string* suitePath) {
    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyEx(platform::Hive::LocalMachine, kSuiteKey, platform::KEY_READ, &key) !=
        platform::ERROR_SUCCESS)
        return false;
    std::string folder = ReadTextValue(key, kSuiteInstallPathValue);
    std::string file = ReadTextValue(key, kSuiteMainFileValue);
    platform::RegCloseKey(key);
    std::string path = folder + "/" + (file.empty() ? std::string(kDefaultSuiteFile) : file);
    if (suitePath)
        *suitePath = path;
    std::string version = platform::PathExists(path) ? platform::GetFileVersionText(path) : "";
    return IsVersionAtLeast(version, kMinimumSuiteVersion);
}

} // namespace app
