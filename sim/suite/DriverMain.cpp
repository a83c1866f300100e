// apple64.exe: the stand-in for Apple's driver package. Installs the simulated Apple support
// (registry folders and the service) as the real package would, records its run and exits with
// the scripted code (default 0).
#include "sim/suite/StandInScript.h"
#ifdef VIGIL_SIM_HAS_APPLE_SETUP
#include "sim/apple/AppleSupportSetup.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: apple64.exe [ARGUMENTS...]\n"
    "Stand-in for Apple's driver package: installs the simulated Apple support, records its\n"
    "arguments and exits with the scripted code (default 0, 1 when the install fails).\n"
    "The script is the JSON file VIGIL_SIM_SCRIPT names (member \"driver\").\n";

} // namespace

int main(int argc, char** argv) {
    if (sim::AnswerHelp(argc, argv, kUsage))
        return 0;
    Json::Value script = sim::ReadStandInScript("driver");
    Json::Value record = sim::BasicRecord("driver", argc, argv);
#ifdef VIGIL_SIM_HAS_APPLE_SETUP
    record["installed"] = sim::InstallSimulatedAppleSupport();
#else
    // This build has no simulated Apple support (sim/apple is not built for it yet).
    record["installed"] = false;
    record["problem"] = "no simulated Apple support in this build";
#endif
    sim::AppendStandInRecord(script, record);
    return sim::ScriptedExitCode(script, record["installed"].asBool() ? 0 : 1);
}
