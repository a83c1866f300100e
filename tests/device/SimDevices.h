#pragma once
// What the device tests share: a process of their own for each test (the binding's flags are
// process-wide and never reset), a private registry stand-in and scenario, and a started layer
// with the replacement libraries loaded through the real binding path.
#include <atomic>
#include <functional>
#include <string>

#include "device/Device.h"
#include "tests/support/TempDir.h"

namespace devtest {

// Runs body in a child process and expects it to finish without a failed assertion. The child
// starts from the parent's state, in which the device layer was never started, and is the only
// process that binds; its failures are printed as they happen, and its exit code carries them.
// POSIX: a forked child. Windows: this test program run again for this test (see the source).
void InOwnProcess(const std::function<void()>& body);
// The same run; empty when the child succeeded, else what went wrong.
std::string RunInChild(const std::function<void()>& body);

// The source tree (VIGIL_SOURCE_DIR when ctest runs the test, else the one this was built from).
std::string SourceDir();

// A temporary folder with the registry stand-in (VIGIL_REGISTRY), the scenario
// (VIGIL_DEVICE_SCENARIO, default tests/device/data/devices.json) and the control socket
// (VIGIL_DEVICE_CONTROL) set in the environment. The folder is removed at the end. The Apple
// support (registry values, service) is absent at the start and removed at the end, which
// matters where the registry is the system's.
class SimWorld {
public:
    explicit SimWorld(const std::string& scenario = DefaultScenario());
    ~SimWorld();
    SimWorld(const SimWorld&) = delete;
    SimWorld& operator=(const SimWorld&) = delete;

    static std::string DefaultScenario();
    const std::string& folder() const { return folder_; }
    std::string controlSocket() const { return folder_ + "/control.sock"; }

private:
    testsupport::TempDir dir_;
    std::string folder_;
};

// Records what the layer tells its listeners.
struct ListenerLog {
    static void Listener(device::AMDeviceRef device, int attached);
    static void Reset();
    static std::atomic<int> arrivals;
    static std::atomic<int> removals;
    // Waits (up to 10 s) until the condition holds, checking it after each notification; false
    // when it never did. The condition must not call back into the listener.
    static bool WaitUntil(const std::function<bool()>& condition);
    // Removals announced for one device; only inside a WaitUntil condition (it holds the lock).
    static int RemovalsOfLocked(device::AMDeviceRef device);
};

// The simulated Apple support installed, the layer started with ListenerLog::Listener, and the
// named device attached. Fails the test (and returns null) when any step does not work.
device::AMDeviceRef StartWithDevice(const char* name);
// The named device once it is attached, or null (the test failed) when it never comes.
device::AMDeviceRef WaitForDevice(const char* name);
device::AMDeviceRef DeviceHandle(const char* name);
// Live objects of the replacement CoreFoundation.
long LiveObjects();
// Steers a device in-process, as the control socket does ("lock ipad").
int Control(const char* command);
// Feeds the device a file through one of its services.
int PutFile(const char* handle, const char* service, const char* path, const std::string& bytes);

} // namespace devtest
