#pragma once
// The main installer frame: the 540 x 380 wizard window with the offer screen, the checking and
// installing steps, the progress bar and the last three completed items. The workflow drives it
// only by posting WorkflowMessage records (WM_INSTALL_MSG); it opens the error frame, the close
// confirmation, the tray icon and its menu, and ends the program.
//
// Everything here runs on the user-interface thread. There is exactly one main frame, so its
// state is one process-wide record owned by that thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/WorkflowMessage.h"
#include "platform/Messages.h"

namespace frames {

// Messages of the main window besides WM_INSTALL_MSG.
constexpr uint32_t kTrayCallbackMessage = 2048; // 0x800
constexpr uint32_t kTrayIconId = 1024;
constexpr uint32_t WM_INIFIRST_MSG = 11264; // a host window takes the installer over
constexpr uint32_t kHostRestoreMessage = 11265;
constexpr uint32_t kHostQuitMessage = 11266;
constexpr uint32_t kShowBalloonMessage = 11267;

// Timers of the main window.
constexpr uint32_t kTimerDriverInstall = 100;
constexpr uint32_t kTimerBalloon = 200;
constexpr uint32_t kTimerCoreInstall = 300;
constexpr uint32_t kTimerItunes = 400;
constexpr uint32_t kTimerCatalogue = 500;
constexpr uint32_t kTimerCheckAnimation = 600;
constexpr uint32_t kTimerPendingError = 700;

// Where the frame parks a window it hides.
constexpr int32_t kParkedPosition = -10000;

// The agreement page when the setting names none.
inline constexpr std::string_view kDefaultAgreementUrl =
    "https://download.vendor.invalid/agreement.html";

// What the frames ask of the workflow; the defaults call the application object.
struct WorkflowCalls {
    std::function<void(bool)> startDeviceInstall;
    std::function<void()> startPcWorkflow;
    std::function<void()> startCatalogueQuery;
    // The title of the catalogue package at the index (UTF-8); false when there is none.
    std::function<bool(int, std::string&)> packageTitle;
};
WorkflowCalls InstallAppCalls();

struct MainFrameOptions {
    // The folder of "save.ini"; empty: the executable's folder.
    std::string executableDir;
    // The agreement page, opened the way the desktop shell opens an address (platform/Shell.h).
    std::string agreementUrl = std::string(kDefaultAgreementUrl);
    WorkflowCalls workflow = InstallAppCalls();
};

// The frame's state, for the frames of this folder and for tests.
struct MainFrameState {
    platform::HWND window = 0;
    std::u16string layout;
    int width = 0;
    int height = 0;
    int32_t savedX = 0;
    int32_t savedY = 0;
    int step = 0;
    int progressValue = 0;
    std::vector<std::u16string> doneItems;
    bool handedOff = false;
    platform::HWND hostWindow = 0;
    bool suiteCallMode = false;
    bool catalogueReady = false;
    bool installClicked = false;
    int32_t lastQueryError = -1;
    bool errorPending = false;
    bool pendingUnlock = false;
    app::WorkflowMessage pendingRecord{};
    std::vector<uint32_t> runningTimers; // timers 100 to 700 that are set now
    MainFrameOptions options;
};
const MainFrameState& GetMainFrameState();

// Creates the frame (once, before the message loop) with its controls and tray icon.
platform::HWND CreateMainFrame(platform::HWND owner, const MainFrameOptions& options = {});
platform::HWND MainWindow();

void ShowStepTexts();
void RefreshDoneList();
void AddDoneItem(std::u16string_view text);
// "save.ini" beside the executable, section "complete": the items RefreshDoneList shows.
void SaveProgressFile();
void SetStep(int step);
void ShowCheckMode();
void ShowInstallMode(int kind);
void ShowDownloadProgress(int type, int percent, int extra);
void QueueErrorScreen(const app::WorkflowMessage& record, bool unlock);
// The bottom-right corner of the work area for a window of that size.
void PlaceAboveTaskbar(int width, int height, int32_t* x, int32_t* y);
// 1 when a process whose executable's base name, in lower case, is `lowerName` runs (ended
// first when `terminate`), else 0.
int KillProcessByName(std::string_view lowerName, bool terminate);

void BeginHandOff(platform::HWND window);
void QuitApplication(bool flag);
void RestoreFromTray();
// Minimise: the window leaves the screen, the tray balloon tells that the program still runs.
void HideToTray();

// The frame procedure.
platform::LRESULT MainFrameProc(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                platform::LPARAM lParam);

// Forgets the frame's state (tests start each case from a fresh frame).
void ResetMainFrameState();

} // namespace frames
