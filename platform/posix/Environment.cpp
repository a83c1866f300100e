/*
 * Reads and sets process environment variables, and derives the data folder, the reported OS major
 * version and the system width from them and from uname.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <string>
#include <sys/utsname.h>

namespace platform {

std::optional<std::string> GetEnvironmentVariable(std::string_view name) {
    const char* value = getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

bool SetEnvironmentVariable(std::string_view name, std::optional<std::string_view> value) {
    std::string key(name);
    // An absent value removes the variable; a present one, even an empty one, replaces any
    // existing value.
    if (!value)
        return unsetenv(key.c_str()) == 0;
    return setenv(key.c_str(), std::string(*value).c_str(), 1) == 0;
}

namespace {
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    if (auto v = GetEnvironmentVariable(variable); v && !v->empty())
        return *v;
    // Without HOME the fallback folder lands under /tmp.
    std::string home = GetEnvironmentVariable("HOME").value_or("/tmp");
    return home + fallbackUnderHome;
}
} // namespace

std::string GetAppDataFolder() {
    if (auto v = GetEnvironmentVariable("VIGIL_APPDATA"); v && !v->empty())
        return *v;
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

int GetOsMajorVersion() {
    if (auto v = GetEnvironmentVariable("VIGIL_OS_MAJOR"); v && !v->empty()) {
        char* end = nullptr;
        long n = strtol(v->c_str(), &end, 10);
        // Only a whole decimal number from 1 to 999 is accepted: "11" gives 11, while "11a" or "0"
        // falls back to 10.
        if (end && *end == '\0' && n > 0 && n < 1000)
            return static_cast<int>(n);
    }
    return 10;
}

bool Is64BitSystem() {
    utsname name{};
    if (uname(&name) != 0)
        return sizeof(void*) == 8;
    std::string_view machine = name.machine;
    return machine.find("64") != std::string_view::npos || machine == "s390x";
}

} // namespace platform
