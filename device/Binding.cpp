#include "device/Binding.h"

#include <optional>
#include <string>

#include "device/EntryTable.h"
#include "log/Log.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Text.h"

namespace device {

namespace {

bool gEnvironmentPrepared = false; // set once, never reset; touched by the starting thread only
bool gEntryPointsBound = false;    // set once, never reset; touched by the starting thread only

// Room the folder values are read into: 292 UTF-16 characters, terminator included.
constexpr uint32_t kFolderBytes = 584;

std::optional<std::string> ReadInstallDir(std::u16string_view keyPath) {
    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyEx(platform::Hive::LocalMachine, keyPath, platform::KEY_READ, &key) !=
            platform::ERROR_SUCCESS &&
        platform::RegOpenKeyEx(platform::Hive::CurrentUser, keyPath, platform::KEY_READ, &key) !=
            platform::ERROR_SUCCESS)
        return std::nullopt;
    char16_t folder[kFolderBytes / 2] = {};
    uint32_t size = kFolderBytes;
    uint32_t type = 0;
    long rc = platform::RegQueryValueEx(key, u"InstallDir", &type, folder, &size);
    platform::RegCloseKey(key);
    // Only a text names a folder; a value of another type is as good as none.
    if (rc != platform::ERROR_SUCCESS ||
        (type != platform::REG_SZ && type != platform::REG_EXPAND_SZ))
        return std::nullopt;
    folder[kFolderBytes / 2 - 1] = 0; // a value that filled the room still ends here
    return platform::Utf16ToUtf8(folder);
}

enum class Kind { Function, Value, Address };

template <Kind kind, class Slot> void Resolve(void* library, const char* name, Slot& slot) {
    void* symbol = platform::FindExport(library, name);
    if constexpr (kind == Kind::Function)
        slot = reinterpret_cast<Slot>(symbol);
    else if constexpr (kind == Kind::Value)
        slot = symbol ? *static_cast<const Slot*>(symbol) : nullptr;
    else
        slot = static_cast<Slot>(symbol);
}

#define MD_RESOLVE(name, type, kind) Resolve<Kind::kind>(library, #name, table.name);

void ResolveAirTrafficHost(MdEntryTable& table, void* library) {
    MD_AIR_TRAFFIC_HOST_ENTRIES(MD_RESOLVE)
}
void ResolveMobileDevice(MdEntryTable& table, void* library) {
    MD_MOBILE_DEVICE_ENTRIES(MD_RESOLVE)
}
void ResolveITunesMobileDevice(MdEntryTable& table, void* library) {
    MD_ITUNES_MOBILE_DEVICE_ENTRIES(MD_RESOLVE)
}
void ResolveCoreFoundation(MdEntryTable& table, void* library) {
    MD_CORE_FOUNDATION_ENTRIES(MD_RESOLVE)
}

#undef MD_RESOLVE

struct Library {
    const char16_t* fileName;
    void* MdEntryTable::*handle;
    void (*resolve)(MdEntryTable&, void*);
};

constexpr Library kLibraries[] = {
    {u"AirTrafficHost.dll", &MdEntryTable::airTrafficHost, ResolveAirTrafficHost},
    {u"MobileDevice.dll", &MdEntryTable::mobileDevice, ResolveMobileDevice},
    {u"iTunesMobileDevice.dll", &MdEntryTable::iTunesMobileDevice, ResolveITunesMobileDevice},
    {u"CoreFoundation.dll", &MdEntryTable::coreFoundation, ResolveCoreFoundation},
};

} // namespace

int MdPrepareEnvironment() {
    if (gEnvironmentPrepared)
        return 0;
    auto deviceSupport = ReadInstallDir(u"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support");
    if (!deviceSupport)
        return -1;
    auto applicationSupport = ReadInstallDir(u"SOFTWARE\\Apple Inc.\\Apple Application Support");
    if (!applicationSupport)
        return -1;

    auto windir = platform::GetEnvironmentVariable("windir");
    if (!windir) {
        // Stored unexpanded, as the system would leave a reference it cannot resolve.
        platform::SetEnvironmentVariable("windir", "%SystemRoot%");
        windir = platform::GetEnvironmentVariable("windir");
    }
    // Built in a growing string, so neither long folders nor a long windir can overflow it.
    std::string path = *deviceSupport + ";" + *applicationSupport + ";";
    if (windir)
        path += ";" + *windir + "\\system32;";
    path += platform::GetEnvironmentVariable("PATH").value_or("");
    platform::SetEnvironmentVariable("PATH", path);
    gEnvironmentPrepared = true;
    return 0;
}

int MdEnsureDeviceService() {
    constexpr std::u16string_view kService = u"Apple Mobile Device";
    platform::ServiceState state = platform::QueryServiceState(kService);
    if (state == platform::ServiceState::Absent)
        return -1;
    if (platform::CanControlService(kService)) {
        uint32_t rc = platform::StartServiceByName(kService);
        return rc == platform::ERROR_SUCCESS || rc == platform::ERROR_SERVICE_ALREADY_RUNNING ? 0
                                                                                              : -1;
    }
    // Only the status may be read: a running service is all that is needed.
    return state == platform::ServiceState::Running ? 0 : -2;
}

void* MdLoadLibrary(std::u16string_view fileName) {
    std::string name = platform::Utf16ToUtf8(fileName);
    std::string searchPath = platform::GetEnvironmentVariable("PATH").value_or("");
    std::string tried, error;
    void* library = platform::LoadLibraryFromSearchPath(name, searchPath, &tried, &error);
    if (!library) {
        uint32_t reason = platform::GetLastError();
        if (reason == platform::ERROR_BAD_EXE_FORMAT)
            logging::Log("MdLoadLibrary %s: %s", tried.c_str(), error.c_str());
        platform::SetLastError(reason); // the log's own file calls must not change the reason
    }
    return library;
}

int MdBindEntryPoints() {
    if (gEntryPointsBound)
        return 0;
    MdEntryTable& table = MdEntries();
    for (const Library& library : kLibraries) {
        if (table.*library.handle)
            continue;
        void* handle = MdLoadLibrary(library.fileName);
        if (!handle)
            return -1; // the loader's status stays in the last error
        table.*library.handle = handle;
        library.resolve(table, handle);
    }
    gEntryPointsBound = true;
    return 0;
}

} // namespace device
