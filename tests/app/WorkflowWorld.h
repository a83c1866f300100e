#pragma once
// What the workflow tests share: simulated devices written as a scenario, a log in a temporary
// folder read back line by line, and a recording receiver standing in for the main window.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/WorkflowMessage.h"
#include "log/Log.h"
#include "platform/Messages.h"
#include "tests/device/SimDevices.h"

namespace wftest {

enum class Jailbreak { None, Afc2, Afck };

// One simulated device.
struct SimPhone {
    std::string handle = "phone";
    std::string udid = "phone-udid-0001";
    std::string kind = "iPhone";
    std::string version = "6.0";
    std::string name = "Test Phone";
    bool locked = false;
    bool attached = true;
    bool pairable = true; // false (with paired false): every connection is refused
    bool paired = true;
    Jailbreak jailbreak = Jailbreak::None;
    std::string appPath;    // bundle folder of an installed application, empty for none
    std::string appVersion; // its "CFBundleVersion"
};

// Writes {"devices": [...]} to path.
void WriteScenario(const std::string& path, const std::vector<SimPhone>& phones);

// One device entry and one package of a test catalogue.
struct TestEntry {
    std::string kind; // "all", "iphone", "ipad", "ipod", "ent"
    std::string pack;
    std::string version = "1.0";
    std::string testpath = "/Applications/Test.app";
    std::vector<int> nonsupport;
};
struct TestPackage {
    std::string name;
    std::vector<TestEntry> entries;
};
// A catalogue naming every pack under "dlurl" with a URL on port 9 (never fetched by the checks).
std::string CatalogueJson(const std::vector<TestPackage>& packages, bool dlappdevice = false);

// A log written to folder (it makes "debuglog.cfg" there) and read back as line texts.
class TestLog {
public:
    explicit TestLog(const std::string& folder);
    ~TestLog();
    std::vector<std::string> Lines() const;
    // Lines equal to text.
    int Count(const std::string& text) const;

private:
    // Never destroyed: workers may log until the process ends (each test runs in a process of
    // its own).
    logging::Logger* logger_ = nullptr;
};

// A private registry stand-in with the simulated Apple support installed, the devices written as
// the scenario, and the log, all in one temporary folder that also serves as the program's
// folder.
class DeviceWorld {
public:
    // Without appleSupport the registry stand-in names no Apple folder.
    explicit DeviceWorld(const std::vector<SimPhone>& phones, bool appleSupport = true);
    const std::string& folder() const { return sim_.folder(); }
    TestLog& log() { return log_; }

private:
    devtest::SimWorld sim_;
    TestLog log_;
};

// A window of the message queue that keeps every WorkflowMessage and frees it as the main frame
// would. The thread that made it pumps the queue in WaitFor.
class RecordingReceiver {
public:
    RecordingReceiver();
    ~RecordingReceiver();
    platform::HWND window() const { return window_; }

    // Pumps messages until the condition over what arrived holds or the time is up (a timer
    // wakes the pump so the time limit is kept). The condition runs on this thread.
    bool WaitFor(const std::function<bool(const std::vector<app::WorkflowMessage>&)>& condition,
                 int timeoutMs = 20000);
    // Waits for a message with that code (and error, when given).
    bool WaitForCode(int32_t code, int32_t error = -1, int timeoutMs = 20000);
    std::vector<app::WorkflowMessage> Received() const { return received_; }
    // Describe() of each message that arrived, progress posts (10303) left out.
    std::vector<std::string> Summary() const;
    // Dispatches what is queued now, without waiting.
    void Drain();

private:
    platform::HWND window_ = 0;
    std::vector<app::WorkflowMessage> received_; // touched only on the pumping thread
};

// "10107 error 900001 progress 262912": the fields that are not 0.
std::string Describe(const app::WorkflowMessage& message);

} // namespace wftest
