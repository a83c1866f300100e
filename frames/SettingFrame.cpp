// The setting frame.
#include "frames/SettingFrame.h"

#include "app/Startup.h"
#include "frames/FrameControls.h"
#include "frames/FrameTexts.h"
#include "platform/Window.h"
#include "ui/builders/ControlBuilders.h"
#include "ui/host/SkinFrame.h"

namespace frames {

using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// The open setting frame: user-interface thread only.
HWND gSetting = 0;

// Every command is swallowed, so nothing here reacts to the check box.
LRESULT SettingFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == platform::WM_COMMAND)
        return 0; // the check box toggles itself
    return platform::DefWindowProc(window, message, wParam, lParam);
}

} // namespace

// At most one setting frame: a second call does nothing while one is open. The frame opens at the
// owner's client point (183, 25) turned into screen coordinates. A failed creation leaves gSetting
// 0, so the next call tries again.
void OpenSettingFrame(HWND owner) {
    if (gSetting)
        return;
    platform::POINT p{183, 25};
    platform::ClientToScreen(owner, &p);
    gSetting = ui::CreateFrameWindow(
        owner, kSettingLayout, &SettingFrameProc,
        [](ui::SkinFrame* frame) { ui::CreateCheckBox(frame, kSettingLayout, 1001); }, p.x, p.y, 0,
        0);
}

void CloseSettingFrame() {
    HWND window = gSetting;
    if (!window)
        return;
    gSetting = 0;
    // The check box is read before the window is destroyed, because destroying it first would
    // leave nothing to read.
    app::SaveDontRemind(IsChecked(window, 1001));
    ui::DestroyFrame(window);
}

HWND SettingWindow() {
    return gSetting;
}

} // namespace frames
