// The main frame: creation, commands, timers, the frame procedure, the hand-off, quitting and
// restoring. The screens are in MainFrameScreens.cpp, the workflow messages in
// MainFrameMessages.cpp.
#include "frames/MainFrame.h"

#include <algorithm>
#include <memory>

#include "app/InstallApp.h"
#include "frames/ErrorFrame.h"
#include "frames/FrameControls.h"
#include "frames/FrameTexts.h"
#include "frames/MainFrameState.h"
#include "frames/MenuFrame.h"
#include "frames/MessageFrame.h"
#include "frames/SettingFrame.h"
#include "frames/TrayIcon.h"
#include "log/Log.h"
#include "platform/Environment.h"
#include "platform/MessageQueue.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/WindowService.h"
#include "ui/builders/ControlBuilders.h"
#include "ui/controls/SkinStatic.h"
#include "ui/host/SkinFrame.h"
#include "ui/skin/SkinReaders.h"

namespace frames {

using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {
// The one main frame's state: created, read and changed only on the user-interface thread.
MainFrameState gState;

constexpr uint32_t kMouseMove = 512;
constexpr uint32_t kLeftButtonDown = 513;
constexpr uint32_t kRightButtonDown = 516;

// Position of the agreement link, by system version.
constexpr int kLinkX = 85;
constexpr int kLinkXLow = 81;
constexpr int kLinkY = 327;
// Width of the step number: up to where the heading starts in the checking screen (104 - 54).
constexpr int kStepNumberWidth = 50;

void CreateMainControls(ui::SkinFrame* frame) {
    const std::u16string& path = gState.layout;
    ui::CreateImageButton(frame, path, 1011);
    ui::CreateImageButton(frame, path, 1005);
    if (auto* install = ui::CreateTextButton(frame, path, 1013))
        install->SetEnabled(true);
    ui::CreateLabel(frame, path, 1001);
    ui::CreateLabel(frame, path, 1003);
    ui::CreateLabel(frame, path, 1004);
    ui::CreateImageControl(frame, path, 1002, -1, -1);
    ui::CreateLabel(frame, path, 1015);
    ui::CreateLabel(frame, path, 1016);
    if (auto* features = ui::CreateLabel(frame, path, 1027))
        features->SetText(kFeatureList);
    ui::CreateLabel(frame, path, 1009);
    ui::CreateProgressBar(frame, path, 1014);
    ui::CreateImageControl(frame, path, 1023, -1, -1);
    ui::CreateImageControl(frame, path, 1026, -1, -1);
    if (auto* warning = ui::CreateImageControl(frame, path, 1028, -1, -1))
        warning->SetVisible(false, false);
    if (auto* number = ui::CreateLabel(frame, path, 1029)) {
        // The layout's 100 pixels would reach under the heading once it moves to x 104, and a
        // label repaints its whole box: half the width holds "3/5" and leaves the heading whole.
        number->Resize(kStepNumberWidth, number->height(), false);
        number->SetVisible(false, false);
    }
    if (auto* agree = ui::CreateCheckBox(frame, path, 1024))
        agree->SetChecked(true);
    frame->ShowChild(1004, false, false);
    ui::CreateLinkLabel(frame, path, 1025, platform::GetOsMajorVersion() > 5 ? kLinkX : kLinkXLow,
                        kLinkY);
    for (int id = 1031; id <= 1036; ++id)
        ui::CreateLabel(frame, path, id);
}

void OpenAgreementPage() {
    const MainFrameOptions& o = gState.options;
    // The shell's "open" for an address: the desktop's browser, with no command line built here.
    if (!platform::ShellExecute(o.agreementUrl))
        logging::Log("Agreement page: cannot open %s", o.agreementUrl.c_str());
}

// Whether the host window that took the program over is still there.
bool HostAlive() {
    return gState.hostWindow != 0 &&
           platform::GetWindowThreadProcessId(gState.hostWindow, nullptr) != 0;
}

void RememberPosition(HWND window) {
    platform::RECT r;
    // A parked window keeps the place it had on the screen.
    if (!platform::GetWindowRect(window, &r) ||
        (r.left == kParkedPosition && r.top == kParkedPosition))
        return;
    gState.savedX = r.left;
    gState.savedY = r.top;
}

void InstallPressed() {
    gState.installClicked = true;
    ShowCheckMode();
    if (gState.catalogueReady) {
        RunItunesGate();
    } else if (gState.lastQueryError == 110 || gState.lastQueryError == -110 ||
               gState.lastQueryError == -404) {
        QueueErrorScreen({app::DEF_MESS_SHOWERRORDLG, app::kErrorCatalogueFailed, 100, 0, 0},
                         false);
    } else {
        StartMainTimer(kTimerCatalogue, 30000);
    }
}

void HandleCommand(int id) {
    switch (id) {
    case 1005:
        HideToTray();
        break;
    case 1011:
        if (ShowCloseConfirmation(gState.window) == kConfirmOk)
            QuitApplication(false);
        break;
    case 1013:
        InstallPressed();
        break;
    case 1024:
        EnableControl(gState.window, 1013, IsChecked(gState.window, 1024));
        break;
    case 1025:
        OpenAgreementPage();
        break;
    // The layout's setup, background-install, continue, exit and finish buttons; the frame
    // does not create them, so these arrive only when posted.
    case 1012: {
        OpenSettingFrame(gState.window);
        break;
    }
    case 1018:
        BeginHandOff(gState.window);
        break;
    case 1020:
        StartDeviceInstallCall(gState.suiteCallMode);
        break;
    case 1021:
    case 1022:
        logging::Log("DEF_MESS_CLOSEALL");
        CloseMainFrame();
        break;
    default:
        break;
    }
}

void HandleTimer(uint32_t id) {
    HWND window = gState.window;
    switch (id) {
    case kTimerDriverInstall:
        if (gState.progressValue < 100)
            SetBarPosition(window, 1014, ++gState.progressValue);
        break;
    case kTimerBalloon:
        HideTrayBalloon(window);
        StopMainTimer(kTimerBalloon);
        break;
    case kTimerCoreInstall: {
        // Ticks every 100 ms and creeps like the driver's bar: one step per 1.8 s.
        static int ticks = 0; // user-interface thread only
        if (gState.progressValue < 100) {
            if (++ticks % 18 == 0)
                ++gState.progressValue;
            SetBarPosition(window, 1014, gState.progressValue);
        }
        break;
    }
    case kTimerItunes:
        if (!KillProcessByName("itunes.exe", false)) {
            StopMainTimer(kTimerItunes);
            DestroyErrorScreen();
            StartDeviceInstallCall(false);
        }
        break;
    case kTimerCatalogue:
        StopMainTimer(kTimerCatalogue);
        QueueErrorScreen({app::DEF_MESS_SHOWERRORDLG, app::kErrorCatalogueFailed, 100, 0, 0},
                         false);
        break;
    case kTimerCheckAnimation:
        gState.progressValue += 10;
        SetBarPosition(window, 1014, gState.progressValue);
        // Stops at 100 or above, so a start from any value ends.
        if (gState.progressValue >= 100) {
            StopMainTimer(kTimerCheckAnimation);
            gState.progressValue = 0;
        }
        break;
    case kTimerPendingError: {
        if (!gState.errorPending || (platform::GetAsyncKeyState(platform::VK_LBUTTON) & 0x8000))
            break;
        gState.errorPending = false;
        StopMainTimer(kTimerPendingError);
        CloseErrorScreenIfDone();
        // The record is copied: further records may replace the pending one while the error
        // frame's loop runs.
        const app::WorkflowMessage record = gState.pendingRecord;
        const bool unlock = gState.pendingUnlock;
        // At most one error frame: an open one (showing another error) goes first.
        if (ErrorWindow() && (unlock || record.error != CurrentErrorCode()))
            DestroyErrorScreen();
        ShowErrorScreen(window, &record, unlock);
        break;
    }
    default:
        break;
    }
}

void HandleTrayCallback(LPARAM lParam) {
    if (!TrayFrameWindow() || !platform::IsWindow(TrayFrameWindow()))
        return;
    switch (static_cast<uint32_t>(lParam)) {
    case kMouseMove:
        SetTrayTip(gState.window);
        break;
    case kLeftButtonDown:
        RestoreFromTray();
        break;
    case kRightButtonDown: {
        platform::POINT p;
        platform::GetCursorPos(&p);
        HideTrayFrame();
        ShowTrayMenu(gState.window, p.x, p.y);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Ends the program from the frame, as DEF_MESS_CLOSEALL does.
void CloseMainFrame() {
    HWND window = gState.window;
    if (!window)
        return;
    RemoveTrayIcon(window);
    gState.errorPending = false;
    CloseSettingFrame();
    CloseTrayMenu();
    DestroyErrorScreen();
    for (uint32_t id : std::vector<uint32_t>(gState.runningTimers))
        StopMainTimer(id);
    gState.window = 0;
    ui::DestroyFrame(window);
    platform::PostQuitMessage(0);
}

MainFrameState& MainState() {
    return gState;
}

const MainFrameState& GetMainFrameState() {
    return gState;
}

void ResetMainFrameState() {
    gState = MainFrameState{};
}

HWND MainWindow() {
    return gState.window;
}

void StartMainTimer(uint32_t id, uint32_t ms) {
    StartWindowTimer(gState.window, id, ms);
    if (std::find(gState.runningTimers.begin(), gState.runningTimers.end(), id) ==
        gState.runningTimers.end())
        gState.runningTimers.push_back(id);
}

void StopMainTimer(uint32_t id) {
    StopWindowTimer(gState.window, id);
    std::erase(gState.runningTimers, id);
}

WorkflowCalls InstallAppCalls() {
    WorkflowCalls calls;
    calls.startDeviceInstall = [](bool flag) {
        app::InstallApp::Instance().StartDeviceInstall(flag);
    };
    calls.startPcWorkflow = [] { app::InstallApp::Instance().StartPcWorkflow(); };
    calls.startCatalogueQuery = [] { app::InstallApp::Instance().StartCatalogueQuery(); };
    calls.packageTitle = [](int index, std::string& title) {
        app::PackageRecord record;
        if (!app::InstallApp::Instance().catalogue().GetPackage(index, record))
            return false;
        title = record.title;
        return true;
    };
    return calls;
}

void StartDeviceInstallCall(bool flag) {
    if (gState.options.workflow.startDeviceInstall)
        gState.options.workflow.startDeviceInstall(flag);
}

std::u16string PackageTitle(int index) {
    std::string title;
    if (!gState.options.workflow.packageTitle ||
        !gState.options.workflow.packageTitle(index, title))
        return {};
    return platform::Utf8ToUtf16(title);
}

HWND CreateMainFrame(HWND owner, const MainFrameOptions& options) {
    gState.options = options;
    if (platform::GetOsMajorVersion() > 5) {
        gState.layout = std::u16string(kMainLayout);
        logging::Log("11111111111111111height");
    } else {
        gState.layout = std::u16string(kMainLayoutLow);
        logging::Log("11111111111111111LOW");
    }
    gState.width = ui::GetSkinInt(gState.layout, 0, u"Width");
    gState.height = ui::GetSkinInt(gState.layout, 0, u"Height");
    // The window handle is known inside the procedure before creation returns.
    HWND window = ui::CreateFrameWindow(
        owner, gState.layout, &MainFrameProc,
        [](ui::SkinFrame* frame) {
            gState.window = frame->GetWindowHandle();
            CreateMainControls(frame);
        },
        0, 0, gState.width, gState.height);
    gState.window = window;
    if (!window)
        return 0;
    platform::RECT r;
    if (platform::GetWindowRect(window, &r)) {
        gState.savedX = r.left;
        gState.savedY = r.top;
    }
    AddTrayIcon(window, kTrayCallbackMessage, kTrayIconId);
    SetTrayTip(window);
    return window;
}

void PlaceAboveTaskbar(int width, int height, int32_t* x, int32_t* y) {
    platform::RECT work{0, 0, platform::GetSystemMetrics(platform::SM_CXSCREEN),
                        platform::GetSystemMetrics(platform::SM_CYSCREEN)};
    platform::GetWorkArea(&work);
    *x = work.right - width;
    *y = work.bottom - height;
}

int KillProcessByName(std::string_view lowerName, bool terminate) {
    for (const platform::ProcessEntry& process : platform::ListProcesses()) {
        std::string name = process.name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name != lowerName)
            continue;
        if (terminate)
            platform::TerminateProcessById(process.pid, 0);
        return 1;
    }
    return 0;
}

void BeginHandOff(HWND window) {
    if (IsCloseConfirmationOpen())
        return;
    gState.handedOff = true;
    EnableControl(gState.window, 1018, false);
    EnableControl(gState.window, 1021, false);
    SaveProgressFile();
    RememberPosition(window);
    if (gState.options.workflow.startPcWorkflow)
        gState.options.workflow.startPcWorkflow();
}

void QuitApplication(bool flag) {
    if (gState.handedOff && HostAlive()) {
        platform::SendMessage(gState.hostWindow, kHostQuitMessage, flag ? 1 : 0, 0);
        return;
    }
    // Not handed off, or the host is gone: the program ends here, so closing always works.
    CloseMainFrame();
}

void RestoreFromTray() {
    if (gState.handedOff && HostAlive()) {
        platform::SendMessage(gState.hostWindow, kHostRestoreMessage, 0, 0);
        return;
    }
    HWND window = gState.window;
    if (!window)
        return;
    if (platform::IsIconic(window))
        platform::ShowWindow(window, platform::SW_RESTORE);
    platform::MoveWindow(window, gState.savedX, gState.savedY, gState.width, gState.height, true);
    if (ui::SkinFrame* frame = FrameFor(window))
        frame->Recompose();
    HideTrayBalloon(window);
    StopMainTimer(kTimerBalloon);
}

void HideToTray() {
    HWND window = gState.window;
    RememberPosition(window);
    platform::MoveWindow(window, kParkedPosition, kParkedPosition, gState.width, gState.height,
                         false);
    ShowTrayBalloon(window);
    StartMainTimer(kTimerBalloon, 7000);
}

LRESULT MainFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case app::WM_INSTALL_MSG: {
        // A record posted with wParam 1 belongs to this frame, whatever its code.
        std::unique_ptr<app::WorkflowMessage> owned;
        auto* record = reinterpret_cast<app::WorkflowMessage*>(lParam);
        if (wParam == app::kWorkflowRecordOwned)
            owned.reset(record);
        if (record)
            HandleWorkflowMessage(*record);
        return 0;
    }
    case kTrayCallbackMessage:
        HandleTrayCallback(lParam);
        return 0;
    case platform::WM_COMMAND: {
        const uint32_t code = platform::HIWORD(wParam);
        if (code == 0 || code == ui::kNotifyClick)
            HandleCommand(static_cast<int>(platform::LOWORD(wParam)));
        return 0;
    }
    case platform::WM_TIMER:
        HandleTimer(static_cast<uint32_t>(wParam));
        return 0;
    case WM_INIFIRST_MSG:
        logging::Log("WM_INIFIRST_MSG  ShowDownIngMode");
        gState.handedOff = true;
        gState.hostWindow = static_cast<HWND>(wParam);
        return 0;
    case kShowBalloonMessage:
        ShowTrayBalloon(gState.window);
        StartMainTimer(kTimerBalloon, 7000);
        return 0;
    case platform::WM_ACTIVATE:
        if (wParam == ui::kActivateOnPress)
            CloseSettingFrame();
        return 0;
    case platform::WM_SHOWWINDOW:
        return 0;
    default:
        return platform::DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace frames
