/*
 * Builds the pieces the workflow tests share. WriteScenario turns SimPhone descriptions into the
 * device scenario file, and CatalogueJson builds a catalogue from test packages. TestLog points
 * diagnostic logging at a folder and reads it back, and DeviceWorld combines these inside the
 * simulated world's folder. DeviceWorld writes the scenario and sets VIGIL_DEVICE_SCENARIO in its
 * constructor, ahead of the device library's first use. RecordingReceiver fills received_ only
 * while its own thread dispatches messages in WaitFor or Drain, and Summary and Describe turn what
 * arrived into compact strings.
 */
#include "tests/app/WorkflowWorld.h"

#include <json/json.h>

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/MessageQueue.h"
#include "sim/apple/AppleSupportSetup.h"
#include "tests/support/LogFileLines.h"

namespace wftest {

void WriteScenario(const std::string& path, const std::vector<SimPhone>& phones) {
    Json::Value devices(Json::arrayValue);
    for (const SimPhone& phone : phones) {
        Json::Value d;
        d["handle"] = phone.handle;
        d["udid"] = phone.udid;
        d["attached"] = phone.attached;
        d["paired"] = phone.paired && !phone.locked; // a locked device refuses pairing
        d["pairable"] = phone.pairable;
        d["locked"] = phone.locked;
        // The "" group holds the general device values, beside the "com.apple.disk_usage" group
        // filled below.
        Json::Value& values = d["values"][""];
        values["DeviceName"] = phone.name;
        values["DeviceClass"] = phone.kind;
        values["UniqueDeviceID"] = phone.udid;
        values["WiFiAddress"] = "a8:88:08:12:34:56";
        values["ProductVersion"] = phone.version;
        // Both capacities exceed the 32-bit int range, so they are stored as Int64.
        d["values"]["com.apple.disk_usage"]["TotalDataCapacity"] = Json::Int64(16000000000);
        d["values"]["com.apple.disk_usage"]["TotalDataAvailable"] = Json::Int64(8000000000);
        Json::Value& services = d["services"];
        // Every device gets an empty bundlefiles service. Afc2 adds afc2 and a root bundlefiles
        // service, while Afck adds an afck service holding one launchd.conf file.
        services["com.vigil.bundlefiles"]["files"] = Json::Value(Json::objectValue);
        if (phone.jailbreak == Jailbreak::Afc2) {
            services["com.apple.afc2"]["files"] = Json::Value(Json::objectValue);
            services["com.vigil.bundlefiles.root"]["files"] = Json::Value(Json::objectValue);
        } else if (phone.jailbreak == Jailbreak::Afck) {
            services["com.apple.afck"]["files"]["/etc/launchd.conf"]["text"] = "bsexec ..\n";
        }
        if (!phone.appPath.empty()) {
            Json::Value plist;
            plist["plist"]["CFBundleIdentifier"] = "com.example.installed";
            plist["plist"]["CFBundleVersion"] = phone.appVersion;
            plist["format"] = "xml";
            // The Info.plist goes under both the plain and the root bundlefiles services, so a
            // lookup through either finds the installed application's bundle version.
            for (const char* service : {"com.vigil.bundlefiles", "com.vigil.bundlefiles.root"})
                services[service]["files"][phone.appPath + "/Info.plist"] = plist;
        }
        devices.append(d);
    }
    Json::Value root;
    root["devices"] = devices;
    platform::WriteFileAtomically(path, Json::StyledWriter().write(root));
}

std::string CatalogueJson(const std::vector<TestPackage>& packages, bool dlappdevice) {
    Json::Value root;
    root["dlappdevice"] = dlappdevice ? "1" : "0";
    Json::Value& dlurl = root["dlurl"];
    // dlurl and install are set to an empty object and array first, so both keys are present even
    // with no packages.
    dlurl = Json::Value(Json::objectValue);
    Json::Value& install = root["install"];
    install = Json::Value(Json::arrayValue);
    for (const TestPackage& package : packages) {
        Json::Value p;
        p["name"] = package.name;
        p["title"] = package.name;
        p["device"] = Json::Value(Json::arrayValue);
        for (const TestEntry& entry : package.entries) {
            Json::Value e;
            e["name"] = entry.kind;
            e["pack"] = entry.pack;
            e["version"] = entry.version;
            e["testpath"] = entry.testpath;
            e["installmodel"] = "0";
            e["nonsupport"] = Json::Value(Json::arrayValue);
            // Each unsupported version becomes an object {"ver": "<number as text>"}, for example
            // 7 gives {"ver": "7"}.
            for (int ver : entry.nonsupport) {
                Json::Value v;
                v["ver"] = std::to_string(ver);
                e["nonsupport"].append(v);
            }
            p["device"].append(e);
            // A pack named by several entries keeps one dlurl entry, rewritten with the same
            // values each time.
            dlurl[entry.pack]["url"] = "http://127.0.0.1:9/" + entry.pack;
            dlurl[entry.pack]["md5"] = "";
        }
        install.append(p);
    }
    return Json::FastWriter().write(root);
}

TestLog::TestLog(const std::string& folder) {
    platform::WriteFileAtomically(folder + "/debuglog.cfg", "");
    // The destructor is defaulted, so this logger stays alive and remains the log target after the
    // TestLog is gone.
    logger_ = new logging::Logger(folder);
    logging::SetLogTarget(logger_);
}

TestLog::~TestLog() = default;

std::vector<std::string> TestLog::Lines() const {
    return testsupport::LogFileLines(logger_->filePath());
}

int TestLog::Count(const std::string& text) const {
    int n = 0;
    for (const auto& line : Lines())
        n += line == text;
    return n;
}

// sim_ is declared before log_, so its folder exists when the log is created there.
DeviceWorld::DeviceWorld(const std::vector<SimPhone>& phones, bool appleSupport)
    : log_(sim_.folder()) {
    // The scenario is read when the device library is first used, after this.
    std::string scenario = sim_.folder() + "/devices.json";
    WriteScenario(scenario, phones);
    platform::SetEnvironmentVariable("VIGIL_DEVICE_SCENARIO", scenario);
    if (appleSupport)
        sim::InstallSimulatedAppleSupport();
}

RecordingReceiver::RecordingReceiver() {
    window_ = platform::RegisterWindow(
        [this](platform::HWND, uint32_t msg, platform::WPARAM wp, platform::LPARAM lp) {
            if (msg == app::WM_INSTALL_MSG && wp == app::kWorkflowRecordOwned) {
                // The receiver owns the record, as the main frame does.
                std::unique_ptr<app::WorkflowMessage> record(
                    reinterpret_cast<app::WorkflowMessage*>(lp));
                received_.push_back(*record);
            }
            return platform::LRESULT{0};
        });
    // The window procedure ignores these timer messages, which only make GetMessage return so
    // WaitFor can recheck its deadline.
    platform::SetTimer(window_, 1, 20);
}

RecordingReceiver::~RecordingReceiver() {
    platform::UnregisterWindow(window_);
}

bool RecordingReceiver::WaitFor(
    const std::function<bool(const std::vector<app::WorkflowMessage>&)>& condition, int timeoutMs) {
    // With timeoutMs 0 the condition is still tested once, and the pump waits for at least one
    // message before timing out.
    uint64_t deadline = platform::GetTickCount64() + timeoutMs;
    while (!condition(received_)) {
        if (platform::GetTickCount64() > deadline)
            return false;
        platform::MSG msg;
        // When GetMessage returns false the wait ends and the condition is checked one last time.
        if (!platform::GetMessage(&msg))
            return condition(received_);
        platform::DispatchMessage(&msg);
    }
    return true;
}

void RecordingReceiver::Drain() {
    platform::MSG msg;
    while (platform::PeekMessage(&msg))
        platform::DispatchMessage(&msg);
}

bool RecordingReceiver::WaitForCode(int32_t code, int32_t error, int timeoutMs) {
    return WaitFor(
        [&](const std::vector<app::WorkflowMessage>& got) {
            for (const auto& m : got)
                if (m.code == code && (error < 0 || m.error == error))
                    return true;
            return false;
        },
        timeoutMs);
}

std::string Describe(const app::WorkflowMessage& m) {
    std::string text = std::to_string(m.code);
    if (m.error != 0)
        text += " error " + std::to_string(m.error);
    if (m.type != 0)
        text += " type " + std::to_string(m.type);
    // Zero fields are omitted, and progress is never shown for a download-progress post. A record
    // with code 10107, error 900001 and progress 262912 gives "10107 error 900001 progress
    // 262912".
    if (m.progress != 0 && m.code != app::DEF_MESS_DL_PROCESS)
        text += " progress " + std::to_string(m.progress);
    if (m.extra != 0)
        text += " extra " + std::to_string(m.extra);
    return text;
}

std::vector<std::string> RecordingReceiver::Summary() const {
    std::vector<std::string> texts;
    for (const auto& m : received_)
        if (m.code != app::DEF_MESS_DL_PROCESS)
            texts.push_back(Describe(m));
    return texts;
}

} // namespace wftest
