// MdReadAppInfo over arbitrary Info.plist bytes: the bytes are put on a simulated device and read
// back through the file service and the replacement CoreFoundation, loaded by the real binding.
// Beyond the sanitizers it checks that every text field is terminated and that no
// CoreFoundation object outlives a read.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

#include "device/Device.h"
#include "device/EntryTable.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "sim/apple/AppleSupportSetup.h"

namespace {

// The scenario file offers this service with an empty file map, and putFile writes the input into
// the same service, so the two names must match.
constexpr const char* kService = "com.vigil.bundlefiles";
// Lies under "/A.app", the bundle path MdReadAppInfo is given, so every read finds the input that
// was just written.
constexpr const char* kInfoPlist = "/A.app/Info.plist";

std::mutex gLock;
std::condition_variable gArrived;
// Written by OnDevice on the device layer's thread and read by the constructor's wait.
device::AMDeviceRef gDevice = nullptr; // guarded by gLock until the first input, then fixed

// A detach also notifies, but the waiting predicate only succeeds once an attached device has been
// stored.
void OnDevice(device::AMDeviceRef device, int attached) {
    std::lock_guard<std::mutex> guard(gLock);
    if (attached)
        gDevice = device;
    gArrived.notify_all();
}

// The caller must give the exact function type of the export; the cast itself checks nothing.
template <class Fn> Fn Export(void* library, const char* name) {
    return reinterpret_cast<Fn>(platform::FindExport(library, name));
}

// Built once by the function-local static on the first input; its destructor removes the temporary
// folder when the process exits.
struct Harness {
    long (*liveObjects)() = nullptr;
    int (*putFile)(const char*, const char*, const char*, const void*, size_t) = nullptr;
    device::AMDeviceRef device = nullptr;
    long baseline = 0;
    std::string folder;

    ~Harness() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during exit.
        std::filesystem::remove_all(folder, ignored);
    }

    Harness() {
        char pattern[] = "/tmp/vigil-fuzz-app-info-XXXXXX";
        folder = mkdtemp(pattern);
        std::string scenario = folder + "/scenario.json";
        // One device whose handle "fuzz" is the first argument later given to putFile.
        std::ofstream(scenario) << R"({"devices": [{"handle": "fuzz", "services": {")" << kService
                                << R"(": {"files": {}}}}]})";
        // All three variables are set before the device layer is started below.
        platform::SetEnvironmentVariable("VIGIL_REGISTRY", folder + "/registry.json");
        platform::SetEnvironmentVariable("VIGIL_DEVICE_SCENARIO", scenario);
        platform::SetEnvironmentVariable("VIGIL_DEVICE_CONTROL", folder + "/control.sock");
        // Without a device there is nothing to fuzz, so setup failure ends the process with the
        // layer's error code.
        if (!sim::InstallSimulatedAppleSupport() || device::MdSubscribe(OnDevice) != 0) {
            fprintf(stderr, "cannot start the device layer (%u)\n", device::MdLastError());
            abort();
        }
        std::unique_lock<std::mutex> lock(gLock);
        gArrived.wait(lock, [] { return gDevice != nullptr; });
        device = gDevice;
        auto& apple = device::MdEntries();
        liveObjects = Export<long (*)()>(apple.coreFoundation, "VigilCFLiveObjects");
        putFile = Export<decltype(putFile)>(apple.iTunesMobileDevice, "VigilSimPutFile");
        // Taken after startup, so objects the device layer keeps for itself do not count as leaks.
        baseline = liveObjects();
    }
};

// Aborts when the field's whole storage holds no zero byte.
void ExpectTerminated(const char* field, size_t size) {
    if (!memchr(field, 0, size))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    if (harness.putFile("fuzz", kService, kInfoPlist, data, size) != 0)
        abort();
    device::MdAppInfo info;
    // A non-zero fill means a field that the reader leaves unwritten has no terminator, and the
    // checks below catch it.
    memset(&info, 0x5A, sizeof info);
    int result = device::MdReadAppInfo(harness.device, "/A.app", &info, 0);
    if (result == 0) {
        ExpectTerminated(info.minimumOsVersion, sizeof info.minimumOsVersion);
        ExpectTerminated(info.bundleIdentifier, sizeof info.bundleIdentifier);
        ExpectTerminated(info.displayName, sizeof info.displayName);
        ExpectTerminated(info.bundleVersion, sizeof info.bundleVersion);
    } else if (device::MdLastError() != device::kMdErrorInfoPlist) {
        abort(); // the file is always there: only parsing can fail
    }
    // Every input is compared against the same baseline, so even one object left alive per read
    // aborts.
    if (harness.liveObjects() != harness.baseline) {
        fprintf(stderr, "CoreFoundation objects leaked: %ld live, %ld expected\n",
                harness.liveObjects(), harness.baseline);
        abort();
    }
    return 0;
}
