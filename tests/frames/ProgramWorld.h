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
#include "tests/frames/FramePoints.h"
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

} // namespace frametest
