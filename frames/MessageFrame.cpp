// The close confirmation.
#include "frames/MessageFrame.h"

#include "frames/ErrorFrame.h"
#include "frames/FrameControls.h"
#include "frames/FrameTexts.h"
#include "frames/MainFrame.h"
#include "frames/MainFrameState.h"
#include "platform/Window.h"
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

// The confirmation's window and its last answer: user-interface thread only. The answer keeps
// its value between openings.
HWND gWindow = 0;
// Starts as cancel, so a confirmation that never opens reports cancel.
int gResult = kConfirmCancel;
std::u16string gLayout;

void CreateMessageControls(ui::SkinFrame* frame) {
    ui::CreateImageButton(frame, gLayout, 1011);
    ui::CreateImageControl(frame, gLayout, 1002, -1, -1);
    if (auto* question = ui::CreateLabel(frame, gLayout, 1004))
        question->SetText(kCloseQuestion);
    ui::CreateImageControl(frame, gLayout, 1008, -1, -1);
    ui::CreateTextButton(frame, gLayout, 1018);
    ui::CreateTextButton(frame, gLayout, 1021);
}

void DestroyMessageFrame() {
    HWND window = gWindow;
    // Clearing gWindow first makes IsCloseConfirmationOpen false from here on and keeps a nested
    // call from destroying the frame twice.
    gWindow = 0;
    if (window)
        ui::DestroyFrame(window);
}

LRESULT MessageFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message != platform::WM_COMMAND)
        return platform::DefWindowProc(window, message, wParam, lParam);
    const uint32_t code = platform::HIWORD(wParam);
    if (code != 0 && code != ui::kNotifyClick)
        return 0;
    switch (platform::LOWORD(wParam)) {
    // OK: the frame is destroyed and quitting starts before the result is set; the answer is read
    // only when the modal loop returns.
    case 1018:
        DestroyMessageFrame();
        QuitApplication(true);
        gResult = kConfirmOk;
        break;
    case 1011:
    case 1021:
        gResult = kConfirmCancel;
        DestroyMessageFrame();
        // A parked error frame always comes back, so its modal loop never keeps the main
        // window's clicks from the user; then the hand-off goes on where it stood.
        RestoreErrorScreen();
        if (MainState().suiteCallMode)
            BeginHandOff(MainWindow());
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

// The frame is placed by PlaceAboveTaskbar from the layout's size. If the window cannot be made,
// no loop runs and the previous answer is returned unchanged; otherwise the call blocks in
// RunModalLoop and returns whatever the buttons left in gResult.
int ShowCloseConfirmation(HWND owner) {
    gLayout = std::u16string(ChooseLayout(kMessageLayout, kMessageLayoutLow));
    const int width = ui::GetSkinInt(gLayout, 0, u"Width");
    const int height = ui::GetSkinInt(gLayout, 0, u"Height");
    int32_t x = 0, y = 0;
    PlaceAboveTaskbar(width, height, &x, &y);
    HWND window = ui::CreateFrameWindow(
        owner, gLayout, &MessageFrameProc,
        [](ui::SkinFrame* frame) {
            gWindow = frame->GetWindowHandle();
            CreateMessageControls(frame);
        },
        x, y, width, height);
    gWindow = window;
    if (!window)
        return gResult;
    ui::RunModalLoop(window);
    return gResult;
}

bool IsCloseConfirmationOpen() {
    // A handle that is stored but no longer a window counts as closed.
    return gWindow != 0 && platform::IsWindow(gWindow);
}

HWND CloseConfirmationWindow() {
    return gWindow;
}

} // namespace frames
