#include "tests/device/SimDevices.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

#include "device/EntryTable.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "sim/apple/AppleSupportSetup.h"

namespace devtest {

std::string RunInChild(const std::function<void()>& body) {
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        body();
        fflush(stdout);
        // exit, not _exit: the sanitizers' leak check runs in the child too.
        exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return "lost the test's process";
    if (!WIFEXITED(status))
        return "the test's process died (signal " + std::to_string(WTERMSIG(status)) + ")";
    if (WEXITSTATUS(status) != 0)
        return "the test's process reported failures (above), exit code " +
               std::to_string(WEXITSTATUS(status));
    return {};
}

void InOwnProcess(const std::function<void()>& body) {
    std::string failure = RunInChild(body);
    EXPECT_EQ(failure, "");
}

std::string SourceDir() {
    const char* source = getenv("VIGIL_SOURCE_DIR");
    return source ? source : VIGIL_SOURCE_DIR_DEFAULT;
}

std::string SimWorld::DefaultScenario() {
    return SourceDir() + "/tests/device/data/devices.json";
}

SimWorld::SimWorld(const std::string& scenario) {
    char pattern[] = "/tmp/vigil-device-XXXXXX";
    folder_ = mkdtemp(pattern);
    platform::SetEnvironmentVariable("VIGIL_REGISTRY", folder_ + "/registry.json");
    platform::SetEnvironmentVariable("VIGIL_DEVICE_SCENARIO", scenario);
    platform::SetEnvironmentVariable("VIGIL_DEVICE_CONTROL", controlSocket());
}

SimWorld::~SimWorld() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::atomic<int> ListenerLog::arrivals{0};
std::atomic<int> ListenerLog::removals{0};

namespace {
// The listener runs on the library's notification thread and wakes the waiting test thread;
// the mutex pairs the counter updates with the wait so that no wake-up is lost. Never destroyed:
// the notification thread may still deliver while the process exits.
struct Events {
    std::mutex lock;
    std::condition_variable changed;
    std::map<device::AMDeviceRef, int> removalsByDevice; // guarded by lock
};
Events& TheEvents() {
    static Events* events = new Events;
    return *events;
}
} // namespace

void ListenerLog::Listener(device::AMDeviceRef device, int attached) {
    Events& events = TheEvents();
    std::lock_guard<std::mutex> guard(events.lock);
    (attached ? arrivals : removals).fetch_add(1);
    if (!attached)
        ++events.removalsByDevice[device];
    events.changed.notify_all();
}

int ListenerLog::RemovalsOfLocked(device::AMDeviceRef device) {
    auto& removals = TheEvents().removalsByDevice;
    auto it = removals.find(device);
    return it == removals.end() ? 0 : it->second;
}

void ListenerLog::Reset() {
    arrivals = 0;
    removals = 0;
}

bool ListenerLog::WaitUntil(const std::function<bool()>& condition) {
    // Everything a test waits for is announced to the listener, which wakes this wait.
    Events& events = TheEvents();
    std::unique_lock<std::mutex> lock(events.lock);
    return events.changed.wait_for(lock, std::chrono::seconds(10), condition);
}

namespace {
template <class Fn> Fn Export(void* library, const char* name) {
    return reinterpret_cast<Fn>(platform::FindExport(library, name));
}
} // namespace

device::AMDeviceRef DeviceHandle(const char* name) {
    auto find = Export<void* (*)(const char*)>(device::MdEntries().iTunesMobileDevice,
                                               "VigilSimDeviceHandle");
    return find ? find(name) : nullptr;
}

device::AMDeviceRef StartWithDevice(const char* name) {
    EXPECT_TRUE(sim::InstallSimulatedAppleSupport());
    int slot = device::MdSubscribe(ListenerLog::Listener);
    EXPECT_EQ(slot, 0) << "last error " << device::MdLastError();
    if (slot != 0)
        return nullptr;
    return WaitForDevice(name);
}

device::AMDeviceRef WaitForDevice(const char* name) {
    device::AMDeviceRef handle = DeviceHandle(name);
    EXPECT_NE(handle, nullptr) << name;
    bool present = ListenerLog::WaitUntil([&] { return device::MdIsDevicePresent(handle) == 1; });
    EXPECT_TRUE(present) << name << " never arrived";
    return present ? handle : nullptr;
}

long LiveObjects() {
    auto live = Export<long (*)()>(device::MdEntries().coreFoundation, "VigilCFLiveObjects");
    return live ? live() : -1;
}

int Control(const char* command) {
    auto control =
        Export<int (*)(const char*)>(device::MdEntries().iTunesMobileDevice, "VigilSimControl");
    return control ? control(command) : -1;
}

int PutFile(const char* handle, const char* service, const char* path, const std::string& bytes) {
    auto put = Export<int (*)(const char*, const char*, const char*, const void*, size_t)>(
        device::MdEntries().iTunesMobileDevice, "VigilSimPutFile");
    return put ? put(handle, service, path, bytes.data(), bytes.size()) : -1;
}

} // namespace devtest
