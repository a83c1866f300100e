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

// A log written to folder (it makes "debuglog.cfg" there) and read back as line texts.
class TestLog {
public:
    explicit TestLog(const std::string& folder);
    ~TestLog();
    std::vector<std::string> Lines() const;
    // Lines equal to text.
    int Count(const std::string& text) const;

private:
    std::unique_ptr<logging::Logger> logger_;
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
    // "code" or "code/type" or "code/error" texts of what arrived, progress posts left out.
    std::vector<std::string> Summary() const;

private:
    platform::HWND window_ = 0;
    std::vector<app::WorkflowMessage> received_; // touched only on the pumping thread
};

std::string Describe(const app::WorkflowMessage& message);

} // namespace wftest
