/*
 * Builds the whole installer inside this process against a simulated device world and a vendor
 * world that share one folder. The constructor merges the caller's suite options into that
 * folder's script.json, creates the window folder and names it in VIGIL_WINDOW_FOLDER, passes
 * nullopt for DISPLAY and replaces the workflow pause with a no-op. Run() then sets up the startup
 * steps (forced headless display, the shared folder as executable directory, the vendor's
 * catalogue URL) and runs the installer's entry point under RunDriven, so the caller's script acts
 * from a driver thread while the program's loop runs here.
 */
#include "tests/frames/ProgramWorld.h"

#include "app/InstallApp.h"
#include "app/Startup.h"
#include "app/WorkflowPause.h"
#include "frames/MainFrame.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Module.h"

namespace frametest {

namespace {

// Ignores the requested milliseconds, so every workflow pause returns at once.
void NoPause(uint32_t) {}

// A missing file reads as empty text and parse errors are dropped, so the caller gets whatever
// value the parser left.
Json::Value ReadJson(const std::string& path) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string text = platform::ReadWholeFile(path).value_or("");
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    return value;
}

} // namespace

ProgramWorld::ProgramWorld(const ProgramOptions& options)
    : world_({options.phone}), vendor_(world_.folder()) {
    // The stand-in suite's member of the script, with what the test adds.
    const std::string scriptPath = world_.folder() + "/script.json";
    Json::Value script = ReadJson(scriptPath);
    // Each key of options.suite replaces the same key of the script's "suite" member; other keys
    // and members are kept.
    for (const std::string& key : options.suite.getMemberNames())
        script["suite"][key] = options.suite[key];
    platform::WriteFileAtomically(scriptPath, Json::StyledWriter().write(script));
    // The window folder lets the stand-in suite reach the installer's window.
    platform::CreateDirectory(world_.folder() + "/windows");
    platform::SetEnvironmentVariable("VIGIL_WINDOW_FOLDER", world_.folder() + "/windows");
    platform::SetEnvironmentVariable("DISPLAY", std::nullopt);
    app::SetWorkflowPause(&NoPause);
}

int ProgramWorld::Run(const std::function<void(UiDriver&)>& script) {
    app::StartupSteps steps;
    steps.display.forceHeadless = true;
    steps.installApp.executableDir = world_.folder();
    steps.installApp.catalogue.url = vendor_.CatalogueUrl();
    frames::MainFrameOptions frameOptions;
    frameOptions.executableDir = world_.folder();
    // frameOptions is captured by reference; this is sound only because RunDriven calls the
    // installer on this thread before Run returns.
    steps.createMainFrame = [&frameOptions] { return frames::CreateMainFrame(0, frameOptions); };
    return RunDriven([&] { return app::RunInstaller(platform::GetModuleHandle(), steps); }, script);
}

} // namespace frametest
