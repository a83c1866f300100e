#include "sim/suite/StandInScript.h"

#include <cstdio>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace sim {

Json::Value ReadStandInScript(std::string_view program) {
    auto path = platform::GetEnvironmentVariable(kStandInScriptVariable);
    // No variable set: an empty section, so the program runs on its defaults.
    if (!path)
        return Json::Value(Json::objectValue);
    auto text = platform::ReadWholeFile(*path);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!text || !reader->parse(text->data(), text->data() + text->size(), &root, &errors) ||
        !root.isObject())
        return Json::Value(Json::objectValue);
    // A member the file lacks reads as null, which is not an object, so the answer is the empty
    // object again.
    const Json::Value& section = root[std::string(program)];
    return section.isObject() ? section : Json::Value(Json::objectValue);
}

Json::Value BasicRecord(std::string_view program, int argc, char** argv) {
    Json::Value record(Json::objectValue);
    record["program"] = std::string(program);
    Json::Value args(Json::arrayValue);
    for (int i = 0; i < argc; ++i)
        args.append(argv[i]);
    record["argv"] = args;
    record["cwd"] = platform::CurrentDirectory();
    record["pid"] = platform::CurrentProcessId();
    return record;
}

bool AppendStandInRecord(const Json::Value& section, const Json::Value& record) {
    std::string path = ScriptText(section, "record");
    // No "record" file named: nothing to write, which counts as success.
    if (path.empty())
        return true;
    Json::StreamWriterBuilder writer;
    // Empty indentation makes the writer put the whole record on one line, so the appended newline
    // ends the record's only line.
    writer["indentation"] = "";
    std::string line = Json::writeString(writer, record) + "\n";
    // One write in append mode: lines of programs run one after another never mix.
    return platform::AppendToFile(path, line);
}

int ScriptedExitCode(const Json::Value& section, int fallback) {
    const Json::Value& code = section["exit"];
    // Only an integer counts; "exit": "3", a string, falls back.
    return code.isInt() ? code.asInt() : fallback;
}

std::string ScriptText(const Json::Value& section, const char* name, std::string fallback) {
    const Json::Value& value = section[name];
    return value.isString() ? value.asString() : fallback;
}

bool AnswerHelp(int argc, char** argv, const char* usage) {
    // Exactly one argument after the program name, and it must be "--help".
    if (argc != 2 || std::string_view(argv[1]) != "--help")
        return false;
    fputs(usage, stdout);
    return true;
}

} // namespace sim
