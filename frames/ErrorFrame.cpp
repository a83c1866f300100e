// The error frame and the lock screen.
#include "frames/ErrorFrame.h"

#include "frames/FrameControls.h"
#include "frames/FrameTexts.h"
#include "frames/MainFrame.h"
#include "frames/MainFrameState.h"
#include "frames/MessageFrame.h"
#include "platform/Window.h"
#include "ui/builders/ControlBuilders.h"
#include "ui/controls/SkinStatic.h"
#include "ui/host/SkinFrame.h"
#include "ui/skin/LoadSkinImage.h"
#include "ui/skin/SkinReaders.h"

namespace frames {

using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// Longest message put into label 1004; longer texts are cut to this many UTF-16 units.
constexpr size_t kMessageChars = 255;

// The one error frame's state: user-interface thread only.
struct ErrorFrameState {
    HWND window = 0;
    std::u16string layout;
    int32_t x = 0;
    int32_t y = 0;
    int width = 0;
    int height = 0;
    // kNoErrorCode means no error is shown; ShowErrorScreen ignores a record whose error equals
    // this field, so the same error does not open twice.
    int32_t currentError = kNoErrorCode;
    // Set when the lock screen is shown and cleared only by ResetErrorFrameState, so
    // CloseErrorScreenIfDone keeps closing later frames too.
    bool unlockShown = false;
    ui::Image errorIcon;
    ui::Image lockIcon;
} gError;

void CreateErrorControls(ui::SkinFrame* frame) {
    const std::u16string& path = gError.layout;
    int w = 0, h = 0;
    // Both icons are kept for the frame's life so SetIcon can switch picture 1002 between the
    // error and lock contents; DestroyErrorScreen drops them.
    gError.errorIcon = ui::LoadSkinImage(u"ErrorFrame/icon_sorry.png", &w, &h, 0);
    gError.lockIcon = ui::LoadSkinImage(u"ErrorFrame/icon_unlock.png", &w, &h, 0);
    ui::CreateImageButton(frame, path, 1011);
    ui::CreateImageControl(frame, path, 1002, -1, -1);
    ui::CreateLabel(frame, path, 1004);
    ui::CreateImageControl(frame, path, 1008, -1, -1);
    ui::CreateImageControl(frame, path, 1009, -1, -1);
    ui::CreateImageControl(frame, path, 1010, -1, -1);
    // Pictures 1009 and 1010 and buttons 1018 and 1022 start hidden; the content functions show
    // only the one ExtraControlFor picks.
    frame->ShowChild(1010, false, false);
    frame->ShowChild(1009, false, false);
    ui::CreateTextButton(frame, path, 1022);
    ui::CreateTextButton(frame, path, 1018);
    frame->ShowChild(1018, false, false);
    frame->ShowChild(1022, false, false);
}

void SetIcon(const ui::Image& icon) {
    if (auto* picture = dynamic_cast<ui::SkinStatic*>(ControlOf(gError.window, 1002)))
        if (!icon.empty())
            picture->SetPicture(icon);
}

void EnsureControl(int id, bool button) {
    ui::SkinFrame* frame = FrameFor(gError.window);
    // A control that already exists is kept, so repeated calls create each id at most once.
    if (!frame || frame->FindChild(id))
        return;
    if (button)
        ui::CreateTextButton(frame, gError.layout, id);
    else
        ui::CreateImageControl(frame, gError.layout, id, -1, -1);
}

// The control shown beside the message for an error: a button or a picture.
int ExtraControlFor(int32_t error) {
    // 1020 is the default retry button; the caller shows only non-default results, because 1020's
    // visibility is set separately.
    switch (error) {
    case app::kErrorIosVersionUnsupported:
    case app::kErrorDeviceKindUnsupported:
        return 1018;
    case app::kErrorDeviceDisconnected:
        return 1009;
    case app::kErrorAlreadyInstalled:
        return 1022;
    case app::kErrorItunesRunning:
        return 1010;
    default:
        return 1020;
    }
}

void ShowErrorContent(const app::WorkflowMessage& record) {
    HWND w = gError.window;
    ShowControl(w, 1004, true);
    // Hides controls that belong to other contents, such as lock picture 1019, before this error's
    // pieces are shown.
    for (int id : {1019, 1015, 1016, 1018, 1021, 1009})
        ShowControl(w, id, false);
    EnableControl(w, 1011, true);
    SetIcon(gError.errorIcon);
    // Recorded before the message is set, so the command handler and CurrentErrorCode know which
    // error the buttons act on.
    gError.currentError = record.error;
    SetControlText(w, 1004, std::u16string_view(ErrorMessageFor(record)).substr(0, kMessageChars));
    EnsureControl(1020, true);
    const int32_t e = record.error;
    // kErrorDeviceDisconnected, kErrorItunesRunning and kErrorAlreadyInstalled get no retry button
    // and no picture 1008; kErrorAlreadyInstalled then gets 1008 back, and the two unsupported
    // errors keep 1008 but lose 1020.
    if (e == app::kErrorDeviceDisconnected || e == app::kErrorItunesRunning ||
        e == app::kErrorAlreadyInstalled) {
        ShowControl(w, 1020, false);
        ShowControl(w, 1008, false);
    } else {
        ShowControl(w, 1020, true);
        ShowControl(w, 1008, true);
    }
    if (e == app::kErrorAlreadyInstalled)
        ShowControl(w, 1008, true);
    if (e == app::kErrorIosVersionUnsupported || e == app::kErrorDeviceKindUnsupported)
        ShowControl(w, 1020, false);
    const int extra = ExtraControlFor(e);
    // For example, kErrorDeviceDisconnected shows picture 1009 and kErrorAlreadyInstalled shows
    // button 1022; default errors rely on the 1020 shown above.
    if (extra != 1020)
        ShowControl(w, extra, true);
}

void ShowLockContent() {
    HWND w = gError.window;
    ShowControl(w, 1004, true);
    for (int id : {1015, 1016, 1018, 1021, 1008})
        ShowControl(w, id, false);
    EnableControl(w, 1011, true);
    SetIcon(gError.lockIcon);
    // The lock content never sets currentError, so a later error record still opens normally.
    SetControlText(w, 1004, kLockMessage);
    // Picture 1019 is created on demand because CreateErrorControls does not make it.
    EnsureControl(1019, false);
    ShowControl(w, 1019, true);
    for (int id : {1020, 1018, 1021})
        ShowControl(w, id, false);
}

} // namespace

std::u16string ErrorMessageFor(const app::WorkflowMessage& record) {
    // A record with code DEF_MESS_IN_END and any error shows the core install text before the
    // per-error choice is made.
    if (record.code == app::DEF_MESS_IN_END && record.error != 0)
        return std::u16string(kTextCoreInstall);
    switch (record.error) {
    case app::kErrorIosVersionUnsupported:
        // record.progress is compared with the packed 0x50101: 0x50000 (5.0.0) gets the too-old
        // text, while 0x60103 gets the unsupported text.
        return std::u16string(record.progress < kOldestSupportedVersion ? kTextVersionTooOld
                                                                        : kTextVersionUnsupported);
    case app::kErrorDeviceDisconnected:
        return std::u16string(kTextNotDetected);
    case app::kErrorAlreadyInstalled:
        return std::u16string(kTextAlreadyInstalled);
    case app::kErrorAppleSupportMissing:
        return std::u16string(kTextDriverInstall);
    case app::kErrorDeviceKindUnsupported:
        return std::u16string(kTextKindUnsupported);
    case app::kErrorDownloadNoSource:
    case app::kErrorDownloadFailed:
        return std::u16string(record.type == app::DEF_TYPE_SUITESETUP ? kTextCoreInstall
                                                                      : kTextDriverDownload);
    case app::kErrorHandOffFailed:
        return std::u16string(kTextCoreInstall);
    case app::kErrorCatalogueFailed:
        return std::u16string(kTextNetwork);
    case app::kErrorItunesRunning:
        return std::u16string(kTextCloseItunes);
    default:
        return {};
    }
}

void ShowErrorScreen(HWND owner, const app::WorkflowMessage* record, bool unlock) {
    // A null record, or the error already on screen, returns at once, before any window is made.
    if (!record || record->error == gError.currentError)
        return;
    gError.layout = std::u16string(ChooseLayout(kErrorLayout, kErrorLayoutLow));
    gError.width = ui::GetSkinInt(gError.layout, 0, u"Width");
    gError.height = ui::GetSkinInt(gError.layout, 0, u"Height");
    HWND window = ui::CreateFrameWindow(
        owner, gError.layout, &ErrorFrameProc,
        [](ui::SkinFrame* frame) {
            gError.window = frame->GetWindowHandle();
            CreateErrorControls(frame);
        },
        0, 0, gError.width, gError.height);
    gError.window = window;
    if (!window)
        return;
    platform::RECT r;
    if (platform::GetWindowRect(window, &r)) {
        gError.x = r.left;
        gError.y = r.top;
    }
    if (unlock) {
        ShowLockContent();
        gError.unlockShown = true;
    } else {
        ShowErrorContent(*record);
    }
    // When the close confirmation is already open, the new frame starts parked off the screen, as
    // HideErrorScreen would leave it.
    if (IsCloseConfirmationOpen())
        platform::MoveWindow(window, kParkedPosition, kParkedPosition, gError.width, gError.height,
                             false);
    ui::RunModalLoop(window);
}

void DestroyErrorScreen() {
    gError.errorIcon = ui::Image{};
    gError.lockIcon = ui::Image{};
    HWND window = gError.window;
    // The handle and error code are cleared before the frame is destroyed, so a later
    // ShowErrorScreen for the same error is not ignored.
    gError.window = 0;
    gError.currentError = kNoErrorCode;
    if (window)
        ui::DestroyFrame(window);
}

void CloseErrorScreenIfDone() {
    // Other errors stay open until one of their buttons closes the frame.
    if (gError.unlockShown || gError.currentError == app::kErrorDeviceDisconnected)
        DestroyErrorScreen();
}

void HideErrorScreen() {
    if (gError.window)
        platform::MoveWindow(gError.window, kParkedPosition, kParkedPosition, gError.width,
                             gError.height, false);
}

void RestoreErrorScreen() {
    if (!gError.window)
        return;
    platform::MoveWindow(gError.window, gError.x, gError.y, gError.width, gError.height, true);
    if (ui::SkinFrame* frame = FrameFor(gError.window))
        frame->Recompose();
}

HWND ErrorWindow() {
    return gError.window;
}

int32_t CurrentErrorCode() {
    return gError.currentError;
}

bool UnlockShown() {
    return gError.unlockShown;
}

void ResetErrorFrameState() {
    gError = ErrorFrameState{};
}

LRESULT ErrorFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    // Timer messages are dropped; only command messages with notification code 0 or kNotifyClick
    // act.
    if (message == platform::WM_TIMER)
        return 0;
    if (message != platform::WM_COMMAND)
        return platform::DefWindowProc(window, message, wParam, lParam);
    const uint32_t code = platform::HIWORD(wParam);
    if (code != 0 && code != ui::kNotifyClick)
        return 0;
    switch (platform::LOWORD(wParam)) {
    case 1011:
        HideErrorScreen();
        // The frame is parked while the confirmation is open and stays parked if it is declined.
        if (ShowCloseConfirmation(MainWindow()) == kConfirmOk) {
            DestroyErrorScreen();
            QuitApplication(false);
        }
        break;
    case 1018:
    case 1022:
        DestroyErrorScreen();
        QuitApplication(false);
        break;
    case 1020:
        // Retry button: a catalogue failure restarts the catalogue query when one is set; any
        // other error restarts the device install in the saved call mode and returns to step 1.
        if (gError.currentError == app::kErrorCatalogueFailed) {
            if (MainState().options.workflow.startCatalogueQuery)
                MainState().options.workflow.startCatalogueQuery();
            DestroyErrorScreen();
        } else {
            StartDeviceInstallCall(MainState().suiteCallMode);
            SetStep(1);
            DestroyErrorScreen();
        }
        break;
    default:
        break;
    }
    return 0;
}

} // namespace frames
