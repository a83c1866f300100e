// The device checks of the first phase: one pass of CheckDevice, the installed-version probe, and
// the loop that polls a locked or unplugged device.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "app/InstallApp.h"
#include "app/WorkflowMessage.h"
#include "app/WorkflowPause.h"
#include "device/Device.h"
#include "log/Log.h"
#include "platform/Files.h"

namespace app {

namespace {

// Versions compare as major * 65536 + minor * 256 + patch, matching DeviceRecord::version.
constexpr int32_t kLowestVersion = 0x050000;    // 5.0.0
constexpr int32_t kNormalRangeFirst = 0x050101; // 5.1.1
constexpr int32_t kNormalRangeLast = 0x060102;  // 6.1.2
constexpr uint32_t kCheckPostPause = 1000;      // each check item stays visible
constexpr uint32_t kDevicePollPause = 500;      // between passes over a locked device

// The cast to unsigned char keeps bytes above 127 valid for std::tolower.
std::string Lower(const char* text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// A 0 ends the list, so any version listed after a 0 is never matched.
bool ListsVersion(const DeviceEntry& entry, int32_t version) {
    for (int32_t listed : entry.nonsupport) {
        if (listed == 0)
            return false;
        if (listed == version)
            return true;
    }
    return false;
}

// Closes a service connection on every path out of a scope.
struct ServiceCloser {
    device::AMDServiceConnectionRef service;
    ~ServiceCloser() { device::MdCloseService(service); }
};
// The connection may be null when MdAfcOpen fails, so closing is skipped then.
struct FileServiceCloser {
    device::AFCConnectionRef connection;
    ~FileServiceCloser() {
        if (connection)
            device::MdAfcClose(connection);
    }
};

// The jailbreak probe: "com.apple.afc2" answers with full access; else "com.apple.afck" with a
// non-empty "/etc/launchd.conf". Every connection opened here is closed here; a failed open or
// read answers "not jailbroken".
bool ProbeJailbreak(DeviceHandle handle, bool* fullAccess) {
    *fullAccess = false;
    // Once afc2 starts, its answer is final, even when its file connection fails; afck is then not
    // tried. In each branch, files is destroyed before service, so the file connection closes
    // before its service.
    if (device::AMDServiceConnectionRef afc2 =
            device::MdStartSecureService(handle, "com.apple.afc2")) {
        ServiceCloser service{afc2};
        FileServiceCloser files{device::MdAfcOpen(afc2)};
        *fullAccess = files.connection != nullptr;
        return *fullAccess;
    }
    device::AMDServiceConnectionRef afck = device::MdStartSecureService(handle, "com.apple.afck");
    if (!afck)
        return false;
    ServiceCloser service{afck};
    FileServiceCloser files{device::MdAfcOpen(afck)};
    if (!files.connection)
        return false;
    device::MdFileInfo info;
    return device::MdAfcGetFileInfo(files.connection, "/etc/launchd.conf", &info) == 0 &&
           info.size > 0;
}

} // namespace

// Stores the jailbreak result in jailbroken_ on every call. Only a jailbroken device gets its
// bundle version at entry.testpath read and compared with entry.version.
bool InstallApp::IsPackageInstalled(DeviceHandle handle, const DeviceEntry& entry) {
    bool fullAccess = false;
    bool jailbroken = ProbeJailbreak(handle, &fullAccess);
    jailbroken_.store(jailbroken);
    if (!jailbroken)
        return false;
    device::MdAppInfo info;
    std::memset(&info, 0, sizeof info); // a failed read leaves every field empty
    device::MdReadAppInfo(handle, entry.testpath, &info, fullAccess ? 1 : 0);
    // Terminating the last byte keeps the log and strcmp inside the buffer, whatever the read
    // wrote.
    info.bundleVersion[sizeof info.bundleVersion - 1] = 0;
    logging::Log("In Pack APP Ver '%s' Dev Ver '%s'", entry.version, info.bundleVersion);
    // An empty installed version never counts as a match.
    return info.bundleVersion[0] != 0 && std::strcmp(info.bundleVersion, entry.version) == 0;
}

// Returns 0 when every check passes. Otherwise it returns a state value, which is passed through
// WhilePresent once the device has been found.
int InstallApp::CheckDevice() {
    std::string id = CurrentDeviceId();
    if (id.empty() || !IsMapped(id))
        return kStateDisconnected;
    DeviceHandle handle = nullptr;
    DeviceRecord record;
    bool found = Lookup(id, &handle, &record);
    // A record with neither a version nor the passcode flag is read once more.
    if (record.version <= 0 && record.passcodeSet != 1) {
        logging::Log("miIOSVersion Error !!!");
        found = Lookup(id, &handle, &record);
    }
    // The record is stored for the caller even when the device turns out to be absent.
    StoreCheckRecord(record);
    logging::Log("Ios Version %d", record.version);
    if (!found || !handle || device::MdIsDevicePresent(handle) == 0)
        return kStateDisconnected;

    PostWorkflowMessage(DEF_MESS_TEST, 0, DEF_TEST_DEVICEFOUND, 0, 0);
    // Any nonzero passcodeSet counts as locked. The lock item is posted only for a device without
    // a passcode.
    if (record.passcodeSet != 0)
        return WhilePresent(handle, kStateLocked);
    PostWorkflowMessage(DEF_MESS_TEST, 0, DEF_TEST_LOCK, 0, 0);
    WorkflowPause(kCheckPostPause);

    std::string kind = Lower(record.kind);
    // A record is some 34 KB: one on the heap, reused for every package. The count is read again
    // before each package, since the catalogue thread may replace the list.
    auto package = std::make_unique<PackageRecord>();
    // Every readable package must have an entry for the lowercased kind; a package whose read
    // fails is skipped.
    for (int i = 0; i < catalogue().GetPackageCount(); ++i)
        if (catalogue().GetPackage(i, *package) && !FindDeviceEntry(*package, kind))
            return WhilePresent(handle, kStateKindUnsupported);

    bool entModel = platform::PathExists(executableDir_ + "/entmodel");
    if (entModel)
        logging::Log("use entmodel");
    if (record.version < kLowestVersion)
        return WhilePresent(handle, kStateVersionUnsupported);
    // Outside 5.1.1 to 6.1.2, or when an entmodel file sits beside the executable, each package
    // must have an "ent" entry instead, and enterprise_ is set. For example, 6.1.3 (0x060103) lies
    // above the range and takes this path.
    if (record.version < kNormalRangeFirst || record.version > kNormalRangeLast || entModel) {
        kind = "ent";
        for (int i = 0; i < catalogue().GetPackageCount(); ++i)
            if (catalogue().GetPackage(i, *package) && !FindDeviceEntry(*package, kind))
                return WhilePresent(handle, kStateVersionUnsupported);
        enterprise_.store(true);
    }
    // An entry for the chosen kind that lists the device's version refuses the device.
    for (int i = 0; i < catalogue().GetPackageCount(); ++i) {
        if (!catalogue().GetPackage(i, *package))
            continue;
        const DeviceEntry* entry = FindDeviceEntry(*package, kind);
        if (entry && ListsVersion(*entry, record.version))
            return WhilePresent(handle, kStateVersionUnsupported);
    }
    PostWorkflowMessage(DEF_MESS_TEST, 0, DEF_TEST_IOSVERSION, 0, 0);
    WorkflowPause(kCheckPostPause);

    // Only entries with both a test path and a version are probed. The first package found
    // installed ends the check.
    for (int i = 0; i < catalogue().GetPackageCount(); ++i) {
        if (!catalogue().GetPackage(i, *package))
            continue;
        const DeviceEntry* entry = FindDeviceEntry(*package, kind);
        if (entry && entry->testpath[0] != 0 && entry->version[0] != 0 &&
            IsPackageInstalled(handle, *entry))
            return WhilePresent(handle, kStateInstalled);
    }
    PostWorkflowMessage(DEF_MESS_TEST, 0, DEF_TEST_Vigil, 0, 0);
    WorkflowPause(kCheckPostPause);
    PostWorkflowMessage(DEF_MESS_TEST, 0, DEF_TEST_DEVICEDONE, 0, 0);
    return 0;
}

// Reruns CheckDevice every 500 ms while the device is disconnected or locked and running_ holds. A
// dialog is posted only when the state changes to a new nonzero value, so a device that stays
// locked shows the unlock dialog once.
bool InstallApp::CheckDealDeviceAbleInstall() {
    int previous = 0;
    int state = 0;
    do {
        state = CheckDevice();
        if (state != previous && state != 0) {
            DeviceRecord record = CheckRecord();
            switch (state) {
            case kStateLocked:
                PostWorkflowMessage(DEF_MESS_SHOWUNLOCKDLG, 0, 0, 0, 0);
                logging::Log("Device Lock");
                break;
            case kStateDisconnected:
                PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorDeviceDisconnected, 0, 0, 0);
                logging::Log("Device DISCONNECT");
                break;
            case kStateInstalled:
                PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorAlreadyInstalled, 0, 0, 0);
                logging::Log("Device IsInstall %d", record.version);
                return false;
            case kStateVersionUnsupported:
                PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorIosVersionUnsupported, 0,
                                    record.version, 0);
                logging::Log("Device Version %s Error", record.versionText);
                return false;
            // An unsupported kind is neither disconnected nor locked, so the loop ends and the
            // check below returns false.
            case kStateKindUnsupported:
                PostWorkflowMessage(DEF_MESS_SHOWERRORDLG, kErrorDeviceKindUnsupported, 0, 0, 0);
                logging::Log("Device Error");
                break;
            default:
                break;
            }
        }
        previous = state;
        WorkflowPause(kDevicePollPause);
    } while ((state == kStateDisconnected || state == kStateLocked) && running_.load());
    // Success needs the last pass to return 0, so clearing running_ while the device waits also
    // gives false.
    if (previous != 0)
        return false;
    PostWorkflowMessage(DEF_MESS_DEVICECHECKSUCCESS, 0, 0, 0, 0);
    return true;
}

} // namespace app
