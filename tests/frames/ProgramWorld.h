#pragma once
// The whole program in this test process against the simulated world: one simulated iPhone,
// Apple's support installed, the download service with the sample catalogue, the stand-in suite,
// a private registry, log and window folder, and the installer's own folder. Run() runs the
// program's entry point on this thread (headless display) while a driver script acts as the user.
#include <functional>
#include <string>

#include <json/json.h>

#include "tests/app/VendorWorld.h"
#include "tests/app/WorkflowWorld.h"
#include "tests/frames/UiDriver.h"

namespace frametest {

struct ProgramOptions {
    wftest::SimPhone phone;
    // Added to the stand-in suite's script member ("stay", "linger", "exit").
    Json::Value suite{Json::objectValue};
};

class ProgramWorld {
public:
    explicit ProgramWorld(const ProgramOptions& options = {});
    // The entry point's exit code.
    int Run(const std::function<void(UiDriver&)>& script);

    const std::string& folder() const { return world_.folder(); }
    Json::Value SuiteRecords() const { return vendor_.Records("suite"); }
    wftest::TestLog& log() { return world_.log(); }

private:
    wftest::DeviceWorld world_;
    wftest::VendorWorld vendor_;
};

// Points of the main frame's client area where the user clicks (from its layout).
inline constexpr int kInstallX = 165 + 210 / 2, kInstallY = 315 + 42 / 2;
inline constexpr int kAgreeX = 30 + 8, kAgreeY = 322 + 10;
inline constexpr int kCloseX = 489 + 15, kCloseY = 22 + 15;
inline constexpr int kMinimiseX = 426 + 15, kMinimiseY = 22 + 15;
// Points of the message frame (close confirmation) and the error frame's button.
inline constexpr int kConfirmOkX = 18 + 154 / 2, kConfirmOkY = 170 + 47 / 2;
inline constexpr int kConfirmCancelX = 180 + 154 / 2, kConfirmCancelY = 170 + 47 / 2;
inline constexpr int kErrorButtonX = 90 + 172 / 2, kErrorButtonY = 172 + 47 / 2;

} // namespace frametest
