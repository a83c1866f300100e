#pragma once
// Where the vendor suite is installed, as its setup records it, and whether it is usable.
#include <string>
#include <string_view>

namespace app {

// HKEY_LOCAL_MACHINE key and values written by the suite's setup.
inline constexpr std::u16string_view kSuiteKey = u"SOFTWARE\\NELQ\\Tarvo";
inline constexpr std::u16string_view kSuiteInstallPathValue = u"InstallPath";
inline constexpr std::u16string_view kSuiteMainFileValue = u"DebugMainFile";
// The suite's program when "DebugMainFile" is empty.
inline constexpr std::string_view kDefaultSuiteFile = "TarvoDesk.exe";
// The oldest suite the hand-off works with.
inline constexpr std::string_view kMinimumSuiteVersion = "2.0.7.6";
// Longest "InstallPath" and "DebugMainFile" text taken, in bytes; longer text is cut.
constexpr size_t kSuiteValueMaxBytes = 1024;

// Reads the registration: false, `suitePath` untouched, when the key is missing. Otherwise
// `suitePath` := InstallPath + "/" + (DebugMainFile or kDefaultSuiteFile), and the answer is
// whether that file exists with a file version not older than kMinimumSuiteVersion, compared
// number by number.
bool IsSuiteInstalled(std::string* suitePath);

} // namespace app
