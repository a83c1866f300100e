#pragma once
// Process environment variables and the system facts the program asks about.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::optional<std::string> GetEnvironmentVariable(std::string_view name);
// An empty optional removes the variable. Not safe against concurrent readers in other threads,
// as on any platform: call it before worker threads start, as the program does.
bool SetEnvironmentVariable(std::string_view name, std::optional<std::string_view> value);

// The user's roaming application-data folder: VIGIL_APPDATA, else the XDG data folder.
std::string GetAppDataFolder();
// The operating system's major version: VIGIL_OS_MAJOR, default 10.
int GetOsMajorVersion();
// Whether the operating system runs 64-bit programs (it picks the 64-bit driver package).
bool Is64BitSystem();

} // namespace platform
