#include "tests/device/SimDevices.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "device/EntryTable.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "platform/Module.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "sim/apple/AppleSupportSetup.h"

namespace devtest {

#ifdef _WIN32
// There is no fork here. The child is this test program again, run for the current test only;
// VIGIL_DEVICE_TEST_CHILD tells it which of the test's bodies to run (the n-th call of this
// function within the test). The child walks the test up to that call, skipping the bodies
// before it, runs that one in place and exits; the test's code around the calls is
// deterministic, so it takes the same path as the parent. Each test already runs in a process
// of its own under ctest, so the counter is the test's own. Only the body's own failures count
// in the child: a check on an earlier call's result fails there (that call ran elsewhere) and is
// the parent's business.
std::string RunInChild(const std::function<void()>& body) {
    static int calls = 0; // this process runs one test: see above
    int index = calls++;
    if (auto wanted = platform::GetEnvironmentVariable("VIGIL_DEVICE_TEST_CHILD")) {
        if (*wanted != std::to_string(index))
            return {}; // another call's body: its own child runs it
        const ::testing::TestResult* result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int before = result->total_part_count();
        body();
        bool failed = false;
        for (int i = before; i < result->total_part_count(); ++i)
            failed = failed || result->GetTestPartResult(i).failed();
        fflush(stdout);
        exit(failed ? 1 : 0);
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string command = platform::QuoteArgument(platform::GetExecutablePath()) +
                          " --gtest_filter=" + test->test_suite_name() + "." + test->name();
    fflush(stdout);
    fflush(stderr);
    platform::SetEnvironmentVariable("VIGIL_DEVICE_TEST_CHILD", std::to_string(index));
    platform::ProcessHandle child = platform::StartProcess(command);
    platform::SetEnvironmentVariable("VIGIL_DEVICE_TEST_CHILD", std::nullopt);
    if (!child.valid())
        return "could not start the test's process";
    std::optional<int> code = platform::WaitForProcess(child);
    if (!code)
        return "lost the test's process";
    if (*code == 1)
        return "the test's process reported failures (above), exit code 1";
    if (*code != 0)
        return "the test's process died (exit code " + std::to_string(*code) + ")";
    return {};
}
#else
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
#endif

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

namespace {
// What a simulated world leaves in the registry. The stand-in's file is the world's own; the
// system's registry (Windows) is shared, so there the world starts and ends without them.
void ForgetAppleSupport() {
    for (auto hive : {platform::Hive::LocalMachine, platform::Hive::CurrentUser})
        for (auto key : {u"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support",
                         u"SOFTWARE\\Apple Inc.\\Apple Application Support"})
            platform::RegDeleteKey(hive, key);
    platform::RemoveService(u"Apple Mobile Device");
}
} // namespace

SimWorld::SimWorld(const std::string& scenario) : folder_(dir_.path()) {
    platform::SetEnvironmentVariable("VIGIL_REGISTRY", folder_ + "/registry.json");
    platform::SetEnvironmentVariable("VIGIL_DEVICE_SCENARIO", scenario);
    platform::SetEnvironmentVariable("VIGIL_DEVICE_CONTROL", controlSocket());
    ForgetAppleSupport();
}

SimWorld::~SimWorld() {
    ForgetAppleSupport();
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
