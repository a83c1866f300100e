// TvSetup.exe: the stand-in for the vendor suite's setup. Carries the stand-in suite inside it,
// installs it with a version of its own, registers it under "SOFTWARE\NELQ\Tarvo" as the real
// setup does, records its run and exits with the scripted code (default 0).
#include <cstdint>
#include <string>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "sim/suite/StandInScript.h"
#include "sim/suite/VersionBlock.h"

// The suite's bytes, as the build made them for this platform, inside the setup's read-only data.
#ifdef _WIN32
#define VIGIL_READ_ONLY_SECTION ".section .rdata,\"dr\"\n"
#else
#define VIGIL_READ_ONLY_SECTION ".section .rodata\n"
#endif
asm(VIGIL_READ_ONLY_SECTION ".balign 16\n"
                            ".global vigil_sim_suite_begin\n"
                            "vigil_sim_suite_begin:\n"
                            ".incbin \"" VIGIL_SIM_SUITE_BINARY "\"\n"
                            ".global vigil_sim_suite_end\n"
                            "vigil_sim_suite_end:\n"
                            ".text\n");

extern "C" const std::uint8_t vigil_sim_suite_begin[];
extern "C" const std::uint8_t vigil_sim_suite_end[];

namespace {

constexpr const char* kUsage =
    "usage: TvSetup.exe [ARGUMENTS...]\n"
    "Stand-in for the suite's setup: installs TarvoDesk.exe with a version, registers it under\n"
    "SOFTWARE\\NELQ\\Tarvo, records its arguments and exits with the scripted code (default 0,\n"
    "1 when the install fails).\n"
    "The script is the JSON file VIGIL_SIM_SCRIPT names (member \"setup\").\n";

constexpr std::u16string_view kSuiteKey = u"SOFTWARE\\NELQ\\Tarvo";

// Writes the suite with `version` stamped over the version it carries ("" for none): the version
// resource of the Windows program, the version section of the native one.
bool InstallSuite(const std::string& path, const std::string& version) {
    std::string image(reinterpret_cast<const char*>(vigil_sim_suite_begin),
                      static_cast<size_t>(vigil_sim_suite_end - vigil_sim_suite_begin));
    std::vector<uint8_t> block;
    if (!version.empty())
        block = sim::BuildVersionInfo(version);
    return sim::StampVersion(image, block) && platform::WriteFileAtomically(path, image) &&
           platform::SetExecutable(path);
}

} // namespace

int main(int argc, char** argv) {
    if (sim::AnswerHelp(argc, argv, kUsage))
        return 0;
    Json::Value script = sim::ReadStandInScript("setup");
    Json::Value record = sim::BasicRecord("setup", argc, argv);
    std::string folder =
        sim::ScriptText(script, "installPath", platform::GetAppDataFolder() + "/NELQ/Tarvo");
    std::string mainFile = sim::ScriptText(script, "mainFile");
    std::string suitePath = folder + "/" + (mainFile.empty() ? "TarvoDesk.exe" : mainFile);
    platform::CreateParentFolders(suitePath); // a failure shows in the install that follows
    bool installed = InstallSuite(suitePath, sim::ScriptText(script, "version", "2, 0, 8, 0")) &&
                     platform::RegWriteString(platform::Hive::LocalMachine, kSuiteKey,
                                              u"InstallPath", platform::Utf8ToUtf16(folder)) &&
                     platform::RegWriteString(platform::Hive::LocalMachine, kSuiteKey,
                                              u"DebugMainFile", platform::Utf8ToUtf16(mainFile));
    record["suitePath"] = suitePath;
    record["installed"] = installed;
    sim::AppendStandInRecord(script, record);
    return sim::ScriptedExitCode(script, installed ? 0 : 1);
}
