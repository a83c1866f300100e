#pragma once
// The "FileVersion" of a Windows program as the system itself reads it (its version functions),
// to check that a stamped version resource is one the system accepts, not only our own reader.
#include <optional>
#include <string>

namespace testsupport {

// The text under "\StringFileInfo\080404b0\FileVersion"; nullopt when the system finds none.
std::optional<std::string> SystemFileVersion(const std::string& path);

} // namespace testsupport
