// TarvoDesk.exe: the stand-in for the vendor suite. Opens a top-level window of class
// "HOSTKIT_TV", records its argv, decodes /crypt, checks the install folder and "install.cfg"
// against the folder it was named, tells the installer's window that it took over (message 11264
// with its own window in wParam) and exits with the scripted code, or stays open when told to.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CryptArgs.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "platform/WindowService.h"
#include "sim/suite/StandInScript.h"

// The stand-in carries a version like the real suite, which the setup stamps when it installs: on
// Windows its version resource (TarvoDesk.rc), here a version section.
#ifndef _WIN32
__attribute__((section(".vigil_version"), used)) const unsigned char kVersionSection[1024] = {};
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: TarvoDesk.exe [/crypt ENCODED] [ARGUMENTS...]\n"
    "Stand-in for the vendor suite: records its arguments, decodes /crypt, checks the install\n"
    "folder and install.cfg beside the installer named by /currpath, tells the installer's window\n"
    "that it took over and exits with the scripted code (or stays open when told to).\n"
    "The script is the JSON file VIGIL_SIM_SCRIPT names (member \"suite\").\n";

// The message that tells the installer's window that a host window takes it over, and the two
// the installer forwards to its host once it has been taken over.
constexpr uint32_t kHostTakesOver = 11264;
constexpr uint32_t kHostRestore = 11265;
constexpr uint32_t kHostQuit = 11266;
constexpr uintptr_t kLingerTimer = 1;

// Messages of WM_USER and above that reached the suite's window, for the record of a suite that
// stays open. Touched only on the main thread, which runs the window's procedure.
Json::Value gReceived(Json::arrayValue);

platform::HWND OpenSuiteWindow() {
    // The system's windows on Windows; elsewhere x11 with a display, else headless (published
    // with a window folder).
    platform::OpenDisplay();
    platform::WindowOptions options;
    options.className = "HOSTKIT_TV";
    options.title = u"TarvoDesk";
    options.width = 10;
    options.height = 10;
    options.proc = [](platform::HWND w, uint32_t m, platform::WPARAM wp,
                      platform::LPARAM lp) -> platform::LRESULT {
        if (m >= platform::WM_USER) {
            Json::Value message(Json::arrayValue);
            message.append(m);
            message.append(static_cast<Json::UInt64>(wp));
            message.append(static_cast<Json::Int64>(lp));
            gReceived.append(message);
        }
        // The installer forwards its tray restore and its quit: restore shows this window, quit
        // ends the suite's loop (the exit code stays the scripted one).
        if (m == kHostRestore)
            platform::ShowWindow(w, platform::SW_RESTORE);
        if (m == kHostQuit || (m == platform::WM_TIMER && wp == kLingerTimer))
            platform::PostQuitMessage(0);
        if (m == platform::WM_DESTROY)
            platform::PostQuitMessage(0);
        return platform::DefWindowProc(w, m, wp, lp);
    };
    return platform::CreateWindow(options);
}

// The installer names its window by the low 32 bits of its handle (a signed decimal); the
// installer is the process that started the suite.
platform::HWND InstallerWindow(const Json::Value& switches) {
    const Json::Value& text = switches["hwnd"];
    if (!text.isString())
        return 0;
    char* end = nullptr;
    long long value = strtoll(text.asCString(), &end, 10);
    if (!end || *end != '\0' || value < INT32_MIN || value > UINT32_MAX)
        return 0;
    return platform::WindowFromShortNumber(static_cast<uint32_t>(value),
                                           platform::ParentProcessId());
}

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
    // Names stay UTF-8 on every platform.
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder), ec)) {
        std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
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
    if (!platform::IsDirectory(installFolder))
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
    if (sim::AnswerHelp(argc, argv, kUsage))
        return 0;
    Json::Value script = sim::ReadStandInScript("suite");
    Json::Value record = sim::BasicRecord("suite", argc, argv);
    platform::HWND window = OpenSuiteWindow();
    record["window"] = static_cast<Json::UInt64>(window);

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
        platform::HWND installer = InstallerWindow(switches);
        record["hostMessageSent"] =
            installer != 0 && platform::PostMessage(installer, kHostTakesOver, window, 0);
    }
    bool stay = script["stay"].isBool() && script["stay"].asBool();
    // "linger": milliseconds the window stays open (as "stay", but ending by itself).
    int linger = script["linger"].isInt() ? script["linger"].asInt() : 0;
    record["stays"] = stay;
    sim::AppendStandInRecord(script, record);
    if (linger > 0 && !stay)
        platform::SetTimer(window, kLingerTimer, static_cast<uint32_t>(linger));
    if (stay || linger > 0) {
        // Open until the window is closed, the installer forwards its quit, the linger time is
        // over or the process is ended; the end records what came.
        platform::MSG msg;
        while (platform::GetMessage(&msg)) {
            platform::TranslateMessage(&msg);
            platform::DispatchMessage(&msg);
        }
        Json::Value closing = sim::BasicRecord("suite", argc, argv);
        closing["received"] = gReceived;
        sim::AppendStandInRecord(script, closing);
    }
    return sim::ScriptedExitCode(script);
}
