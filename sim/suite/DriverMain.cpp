// apple64.exe: the stand-in for Apple's driver package. Installs the simulated Apple support
// (registry folders and the service) as the real package would, records its run and exits with
// the scripted code (default 0).
#include "sim/apple/AppleSupportSetup.h"
#include "sim/suite/StandInScript.h"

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
    record["installed"] = sim::InstallSimulatedAppleSupport();
    sim::AppendStandInRecord(script, record);
    return sim::ScriptedExitCode(script, record["installed"].asBool() ? 0 : 1);
}
