#pragma once
// Finding, loading and binding Apple's device libraries. Called in this order (MdSubscribe does
// it): MdPrepareEnvironment, MdEnsureDeviceService, MdBindEntryPoints. The application core also
// calls the first two alone when it checks the PC.
#include <string_view>

namespace device {

// 0 when done (now or before), -1 when either Apple folder is missing from the registry; PATH is
// then untouched.
int MdPrepareEnvironment();
// 0 when "Apple Mobile Device" runs or was started, -2 when it is stopped and this user may not
// start it, -1 otherwise.
int MdEnsureDeviceService();
// Looks for the file in every folder of PATH and loads the first one found. Entries are separated
// by ';' (what MdPrepareEnvironment writes in front) and by ':' (what the inherited PATH of this
// platform uses); empty entries and folders that do not exist are skipped. Null on failure, with
// the last error set to ERROR_MOD_NOT_FOUND when no folder holds the file, or ERROR_BAD_EXE_FORMAT
// when the loader refused it (its message goes to the log).
void* MdLoadLibrary(std::u16string_view fileName);
// 0 when all four libraries are loaded and bound (now or before), -1 when one cannot be loaded;
// the libraries loaded so far stay loaded and are not loaded again by the next call.
int MdBindEntryPoints();

} // namespace device
