// TarvoDesk.exe: the stand-in for the vendor suite. Opens a top-level window of class
// "HOSTKIT_TV", records its argv, decodes /crypt, checks the install folder and "install.cfg"
// against the folder it was named, tells the installer's window that it took over (message 11264
// with its own window in wParam) and exits with the scripted code, or stays open when told to.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CryptArgs.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "sim/suite/StandInScript.h"

// The stand-in carries a version like the real suite: the setup stamps it when it installs.
__attribute__((section(".vigil_version"), used)) const unsigned char kVersionSection[1024] = {};

namespace {

namespace fs = std::filesystem;

// The switches of the decoded command line.
Json::Value ReadSwitches(const std::string& commandLine) {
    Json::Value switches(Json::objectValue);
    // The splitter reads its first word as a program name; give it one.
    std::vector<std::string> words = platform::SplitCommandLine("suite " + commandLine);
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        bool hasValue = i + 1 < words.size();
        if ((w == "/deviceid" || w == "/currpath" || w == "/hwnd") && hasValue)
            switches[w.substr(1)] = words[++i];
        else if (!w.empty() && w[0] == '/')
            switches[w.substr(1)] = true;
        else
            switches["unexpected"].append(w);
    }
    return switches;
}

std::vector<std::string> FolderFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the suite finds beside the installer named by /currpath, and what is wrong with it.
void CheckHandOff(const std::string& currentPath, Json::Value& record) {
    Json::Value problems(Json::arrayValue);
    std::string installFolder = currentPath + "/dltemp/install";
    std::vector<std::string> files = FolderFiles(installFolder);
    Json::Value listed(Json::arrayValue);
    for (const auto& f : files)
        listed.append(f);
    record["installFiles"] = listed;
    if (!fs::is_directory(installFolder))
        problems.append("no install folder");

    auto text = platform::ReadWholeFile(currentPath + "/dltemp/install.cfg");
    record["installCfg"] = text.value_or("");
    Json::Value list;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!text || !reader->parse(text->data(), text->data() + text->size(), &list, &errors) ||
        !list.isObject()) {
        problems.append("install.cfg is not a JSON object");
    } else {
        for (const std::string& pack : list.getMemberNames()) {
            const Json::Value& model = list[pack]["installmodel"];
            if (!model.isString())
                problems.append(pack + ": installmodel is not a string");
            if (std::find(files.begin(), files.end(), pack) == files.end())
                problems.append(pack + ": listed but not in the install folder");
        }
        for (const auto& f : files)
            if (!list.isMember(f))
                problems.append(f + ": in the install folder but not listed");
    }
    record["problems"] = problems;
}

} // namespace

int main(int argc, char** argv) {
    Json::Value script = sim::ReadStandInScript("suite");
    Json::Value record = sim::BasicRecord("suite", argc, argv);
    // SUITE WINDOW OPEN

    std::optional<std::string> decoded;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "/crypt")
            decoded = app::DecodeCryptArgs(argv[i + 1]);
    if (decoded) {
        record["crypt"] = *decoded;
        Json::Value switches = ReadSwitches(*decoded);
        record["switches"] = switches;
        if (switches["currpath"].isString())
            CheckHandOff(switches["currpath"].asString(), record);
        // SUITE HOST MESSAGE
    }
    bool stay = script["stay"].isBool() && script["stay"].asBool();
    record["stays"] = stay;
    sim::AppendStandInRecord(script, record);
    if (stay) {
        // SUITE STAY
    }
    return sim::ScriptedExitCode(script);
}
