#pragma once
// The program's entry point and its process-wide settings: the once-a-day start gate, the
// per-user data folder, the interface font face and the order of start and shutdown.
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Module.h"

namespace app {

// Exit code of a run that the start gate stopped.
constexpr int kExitDontRemindToday = 100;

// Registry place of the start gate (HKEY_LOCAL_MACHINE).
inline constexpr std::u16string_view kGateKey = u"SOFTWARE\\NELQ\\Tarvo";
inline constexpr std::u16string_view kGateValue = u"ForSafeCheck";

// "%d%d%d" of year, month and day: digits run together without zeros or separators.
std::u16string FormatDateStamp(const platform::LocalTime& date);

// Whether "ForSafeCheck" holds today's stamp. Any registry failure answers false.
bool IsDontRemindToday();
// Stores today's stamp when ticked, else "000". Registry failures are silent.
void SaveDontRemind(bool ticked);

// The directory maker: every folder of `path` up to its last separator ('\\' or '/'); a missing
// one is created, an existing folder is kept. A file (or anything but a folder) in the way is never
// deleted: the maker stops there and answers false (see platform::CreateParentFolders).
bool CreateDirectoryPath(std::string_view path);

// The per-user data folder, with its trailing separator.
std::string DataFolderPath();

// The interface font face read by the text layer.
void ChooseUiFontFace(int osMajorVersion);
const std::u16string& UiFontFace();

// The module instance handle given to the entry point.
platform::ModuleHandle AppInstance();

// The whole run: start gate, start-up, message loop, shutdown. Returns the exit code.
int RunInstaller(platform::ModuleHandle instance);

} // namespace app
