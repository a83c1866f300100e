#pragma once
// The second phase of the workflow: the downloaded packages laid out for the vendor suite with an
// install list, and the suite run with an encoded command line naming the device.
//
// Layout beside the program (executable folder E, temporary folder E/dltemp):
//   E/dltemp/install/<pack>   a copy of E/dltemp/<pack> for every package that suits the device
//   E/dltemp/install.cfg      {"<pack>":{"installmodel":"<n>"},...} on one line, then "\n"
#include <string>
#include <string_view>
#include <vector>

#include "app/Catalogue.h"
#include "app/PackageRecord.h"
#include "platform/Messages.h"

namespace app {

// Everything the hand-off needs from the workflow, copied when it starts, so that nothing it
// reads can change while it runs.
struct HandOffJob {
    // The device the workflow checked and serves (copied under the workflow's lock): never
    // whatever device happens to be current when the hand-off runs.
    std::string deviceId;
    // The checked device's kind as read ("iPhone", "iPad", ...), in any case.
    std::string deviceKind;
    bool enterprise = false;
    // The main window, named to the suite as a decimal number.
    platform::HWND mainWindow = 0;
    // The program's folder, without a trailing separator; empty: the executable's folder.
    std::string executableDir;
};

// install folder and install list of an executable folder.
std::string InstallFolderOf(std::string_view executableDir);
std::string InstallListPathOf(std::string_view executableDir);

// The kind that selects package entries: "ent" in enterprise mode, else the kind in lower case.
std::string EntryKind(const HandOffJob& job);

// A pack name that can only name a file inside the folder it is joined to: not empty, not "." or
// "..", no separator. The catalogue is outside input; other names are never copied.
bool IsPlainFileName(std::string_view name);

// The install list for these packages: one member per package with an entry for `kind` and a
// plain pack name, written compactly on one line followed by "\n" ("{}\n" for none).
std::string BuildInstallList(const std::vector<PackageRecord>& packages, std::string_view kind);

// "%s /debmodel /Vigil /deviceid %s /currpath \"%s\" /hwnd %d": "/ent" or a single space, the
// device id, the executable folder and the low 32 bits of the window handle as a signed number.
std::string BuildSuiteCommandLine(bool enterprise, std::string_view deviceId,
                                  std::string_view executableDir, platform::HWND mainWindow);

// Rebuilds the install folder (removing what was there, links included, without following
// them), copies every package file that suits `kind` into it and writes the install list. A copy
// that fails is logged and the others go on. False only when the folder or the list could not be
// made.
bool LayOutInstallFolder(const std::vector<PackageRecord>& packages, std::string_view kind,
                         std::string_view sourceFolder, std::string_view executableDir);

// The thread body of StartPcWorkflow: posts DEF_MESS_IN_START, lays the install folder out, runs
// the registered suite with EncodeCryptArgs(BuildSuiteCommandLine(...)) in the temporary folder
// and reports its answer: 0 -> DEF_MESS_CLOSEALL; 1 -> the suite opened on its own, then
// DEF_MESS_CLOSEALL; -1 -> DEF_MESS_SHOWFIRSTDLG2; anything else, a suite that cannot start
// included -> DEF_MESS_SHOWERRORDLG with kErrorHandOffFailed. Returns the suite's answer; the
// caller clears its hand-off guard afterwards.
int RunSuiteHandOff(const Catalogue& catalogue, const HandOffJob& job);

} // namespace app
