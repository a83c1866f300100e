#pragma once
// The PC side of the install workflow: Apple's driver package and the vendor suite's setup,
// downloaded into the temporary folder and run silently.
//
// Every step runs on a workflow thread and reports by workflow messages (install type 100 for the
// driver package, 200 for the suite's setup); download failures are reported by the download.
#include <string>
#include <string_view>

#include "app/Catalogue.h"

namespace app {

// The switch that makes both installers run without asking anything.
inline constexpr std::string_view kSilentSwitch = "/VERYSILENT";
// Names of the installers in the temporary folder: one spelling for download and run alike.
inline constexpr std::string_view kSuiteSetupFile = "TvSetup.exe";
inline constexpr std::string_view kApple32File = "apple32.exe";
inline constexpr std::string_view kApple64File = "apple64.exe";
// Class of the running suite's top-level window.
inline constexpr std::string_view kSuiteWindowClass = "HOSTKIT_TV";
// Exit code asked for when a running suite is ended.
constexpr uint32_t kSuiteKillExitCode = 4;

// Downloads the suite's setup (type 200), posts DEF_MESS_IN_BEGIN, runs InstallSuiteSetup and
// posts DEF_MESS_IN_END with its result as the error. -1 when the download failed, else 0: the
// workflow goes on whatever the setup answered.
int DownloadAndInstallTarvo(Catalogue& catalogue);

// With a suite window open in any process, ends that process (logging "强杀进程关闭后台程序")
// instead of running the setup and answers 1 (0 when it could not be ended). Otherwise runs
// `tempFolder`/TvSetup.exe /VERYSILENT in `tempFolder` and answers its exit code, or kRunFailed.
int InstallSuiteSetup(const std::string& tempFolder);

// Downloads the driver package for this system (apple64.exe on a 64-bit system, else
// apple32.exe; type 100), runs it silently and waits for it. -1 when the download failed, else 0:
// the package's exit code is not used.
int DownloadAndInstallAppleDevice(Catalogue& catalogue);

} // namespace app
