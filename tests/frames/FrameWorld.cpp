/*
 * Gives each test case its own temporary folder, a headless display, the skin archive and a UI
 * font, and undoes the display and folder on destruction. Run builds the main frame with workflow
 * callbacks that only count or record into calls_, hands the script and a plain loop to RunDriven,
 * and then tears down the main frame, both frames' state and the message queue so the next case in
 * the same process starts from nothing. The free helpers find controls through frames::ControlOf
 * and read their text, visibility or screen centre; PostRecord sends a heap record the frame takes
 * ownership of.
 */
#include "tests/frames/FrameWorld.h"

#include <cstdlib>
#include <filesystem>

#include "app/Startup.h"
#include "frames/ErrorFrame.h"
#include "frames/FrameControls.h"
#include "frames/MainFrameState.h"
#include "platform/Display.h"
#include "platform/Environment.h"
#include "platform/MessageQueue.h"
#include "platform/Module.h"
#include "platform/Window.h"
#include "ui/controls/SkinStatic.h"
#include "ui/host/SkinFrame.h"
#include "ui/skin/SkinArchive.h"

namespace frametest {

FrameWorld::FrameWorld() {
    // mkdtemp fills in the X's of pattern in place and returns null on failure, in which case
    // folder_ is left empty.
    char pattern[] = "/tmp/vigil-frames-XXXXXX";
    folder_ = mkdtemp(pattern) ? pattern : "";
    // Pointing the registry file into the folder means settings written by a case, such as the
    // setting frame's stamp, disappear with the folder in the destructor.
    platform::SetEnvironmentVariable("VIGIL_REGISTRY", folder_ + "/registry.json");
    // DISPLAY is unset as well as forceHeadless being requested below.
    platform::SetEnvironmentVariable("DISPLAY", std::nullopt);
    ui::OpenSkinArchive(platform::GetModuleHandle());
    // The font face depends on the system major version, so tests that vary that version must set
    // it before constructing the world.
    app::ChooseUiFontFace(platform::GetOsMajorVersion());
    platform::DisplayOptions display;
    display.forceHeadless = true;
    platform::OpenDisplay(display);
}

FrameWorld::~FrameWorld() {
    platform::CloseDisplay();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ec);
}

int FrameWorld::Run(const std::function<void(UiDriver&)>& script) {
    frames::MainFrameOptions options;
    options.executableDir = folder_;
    options.workflow.startDeviceInstall = [this](bool flag) {
        calls_.deviceInstalls.push_back(flag);
    };
    options.workflow.startPcWorkflow = [this] { ++calls_.pcWorkflows; };
    options.workflow.startCatalogueQuery = [this] { ++calls_.catalogueQueries; };
    // Only index 0 has a title; every other index reports false.
    options.workflow.packageTitle = [](int index, std::string& title) {
        if (index != 0)
            return false;
        title = "Vigil 键盘";
        return true;
    };
    frames::CreateMainFrame(0, options);
    // rc is the loop's own exit code, which tests compare with 0 after a quit.
    int rc = RunDriven(PlainLoop, script);
    // Whatever the script left open goes, so each case starts from nothing.
    frames::CloseMainFrame();
    frames::ResetErrorFrameState();
    frames::ResetMainFrameState();
    platform::ResetMessageQueue();
    return rc;
}

void PostRecord(platform::HWND mainWindow, const app::WorkflowMessage& fields) {
    // The record goes on the heap because kWorkflowRecordOwned hands it to the frame, which frees
    // it after handling.
    auto* record = new app::WorkflowMessage(fields);
    if (!platform::PostMessage(mainWindow, app::WM_INSTALL_MSG, app::kWorkflowRecordOwned,
                               reinterpret_cast<platform::LPARAM>(record)))
        delete record; // nobody received it
}

std::u16string TextOf(platform::HWND window, int id) {
    // dynamic_cast yields null for a control that is not a label, so such ids read as "" just like
    // missing ones.
    auto* label = dynamic_cast<ui::SkinStatic*>(frames::ControlOf(window, id));
    return label && label->text() ? *label->text() : std::u16string();
}

bool Visible(platform::HWND window, int id) {
    ui::SkinControl* control = frames::ControlOf(window, id);
    return control && control->visible();
}

// Adds the midpoint of the control's rect, taken in the window's coordinates, to the window's
// screen top-left; a control at (90,172)-(262,219) in a window at (400,300) gives (576,495).
platform::POINT CentreOf(platform::HWND window, int id) {
    ui::SkinControl* control = frames::ControlOf(window, id);
    platform::RECT r{};
    platform::GetWindowRect(window, &r);
    if (!control)
        return {r.left, r.top};
    return {r.left + (control->rect().left + control->rect().right) / 2,
            r.top + (control->rect().top + control->rect().bottom) / 2};
}

} // namespace frametest
