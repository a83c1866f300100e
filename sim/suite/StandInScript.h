#pragma once
// What the stand-in installers and suite are told to do, and what they record of each run.
//
// VIGIL_SIM_SCRIPT names a JSON file with one member per program (every member optional):
//   {
//     "setup":  {"record": FILE, "exit": 0, "installPath": DIR, "mainFile": "",
//                "version": "2, 0, 8, 0"},
//     "driver": {"record": FILE, "exit": 0},
//     "suite":  {"record": FILE, "exit": 0, "stay": false}
//   }
// "exit" is the exit code (-1 arrives as 255 on this platform); "record" a file to which each run
// appends one line of compact JSON: {"program", "argv", "cwd", "pid", ...what the program adds}.
// The setup installs into "installPath" (default: the application-data folder + "/NELQ/Tarvo")
// with "mainFile" as "DebugMainFile" and the suite carrying "version" ("" for none). A suite with
// "stay" keeps its window open until it is ended.
#include <json/json.h>
#include <string>
#include <string_view>

namespace sim {

inline constexpr std::string_view kStandInScriptVariable = "VIGIL_SIM_SCRIPT";

// The member of the script for `program`; an empty object when there is none.
Json::Value ReadStandInScript(std::string_view program);
// The program's name, argv, working folder and process id.
Json::Value BasicRecord(std::string_view program, int argc, char** argv);
// Appends `record` as one line to the section's "record" file; true when there is none to write.
bool AppendStandInRecord(const Json::Value& section, const Json::Value& record);
// The section's "exit", or `fallback` when it has none.
int ScriptedExitCode(const Json::Value& section, int fallback = 0);
// A text member, or `fallback`.
std::string ScriptText(const Json::Value& section, const char* name, std::string fallback = "");
// When "--help" is the only argument, prints `usage` and answers true: the program then ends with
// exit code 0. Any other command line, "--help" among others included, is the product's own and
// is left to the stand-in.
bool AnswerHelp(int argc, char** argv, const char* usage);

} // namespace sim
