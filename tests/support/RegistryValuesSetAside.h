#pragma once
// Values of one registry key put aside for a test and put back afterwards: on Windows the
// registry is the system's one, which other tests and programs share. The values are absent
// while the test runs; a value that was absent before is deleted again at the end.
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Registry.h"

namespace testsupport {

class RegistryValuesSetAside {
public:
    RegistryValuesSetAside(std::u16string_view key,
                           std::initializer_list<std::u16string_view> names)
        : key_(key) {
        for (auto name : names) {
            kept_.emplace_back(std::u16string(name),
                               platform::RegReadString(platform::Hive::LocalMachine, key_, name));
            Delete(name);
        }
    }
    ~RegistryValuesSetAside() {
        for (const auto& [name, value] : kept_) {
            if (value)
                platform::RegWriteString(platform::Hive::LocalMachine, key_, name, *value);
            else
                Delete(name);
        }
    }
    RegistryValuesSetAside(const RegistryValuesSetAside&) = delete;
    RegistryValuesSetAside& operator=(const RegistryValuesSetAside&) = delete;

private:
    void Delete(std::u16string_view name) {
        platform::HKEY key = nullptr;
        if (platform::RegOpenKeyEx(platform::Hive::LocalMachine, key_, platform::KEY_ALL_ACCESS,
                                   &key) == platform::ERROR_SUCCESS) {
            platform::RegDeleteValue(key, name);
            platform::RegCloseKey(key);
        }
    }

    std::u16string key_;
    std::vector<std::pair<std::u16string, std::optional<std::u16string>>> kept_;
};

} // namespace testsupport
