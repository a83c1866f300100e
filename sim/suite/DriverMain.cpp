// apple64.exe: the stand-in for Apple's driver package. Installs the simulated Apple support
// (registry folders and the service) as the real package would, records its run and exits with
// the scripted code (default 0).
#include "sim/apple/AppleSupportSetup.h"
#include "sim/suite/StandInScript.h"

int main(int argc, char** argv) {
    Json::Value script = sim::ReadStandInScript("driver");
    Json::Value record = sim::BasicRecord("driver", argc, argv);
    record["installed"] = sim::InstallSimulatedAppleSupport();
    sim::AppendStandInRecord(script, record);
    return sim::ScriptedExitCode(script, record["installed"].asBool() ? 0 : 1);
}
