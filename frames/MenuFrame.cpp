// The tray menu.
#include "frames/MenuFrame.h"

#include "frames/FrameControls.h"
#include "frames/FrameTexts.h"
#include "frames/MainFrame.h"
#include "platform/Window.h"
#include "ui/builders/ControlBuilders.h"
#include "ui/host/SkinFrame.h"
#include "ui/skin/SkinReaders.h"

namespace frames {

using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// The open menu: user-interface thread only.
HWND gMenu = 0;
// Kept at file scope because the capture-less build callback below reads it.
std::u16string gLayout;

// Presses elsewhere reach other windows (or none), so the menu watches the pointer itself.
constexpr uintptr_t kOutsideTimer = 1;
constexpr uint32_t kOutsidePollMs = 30;

// True only while the left or right button is held (high bit 0x8000) and the cursor lies outside
// the window's rectangle, whose right and bottom edges count as outside. A failed cursor or
// rectangle query gives false.
bool PressedOutside(HWND window) {
    if (!(platform::GetAsyncKeyState(platform::VK_LBUTTON) & 0x8000) &&
        !(platform::GetAsyncKeyState(platform::VK_RBUTTON) & 0x8000))
        return false;
    platform::POINT p;
    platform::RECT r;
    return platform::GetCursorPos(&p) && platform::GetWindowRect(window, &r) &&
           (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom);
}

LRESULT MenuFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case platform::WM_TIMER:
        // Timers with other ids are ignored but still answered with 0.
        if (wParam == kOutsideTimer && PressedOutside(window))
            CloseTrayMenu();
        return 0;
    case platform::WM_KILLFOCUS:
        CloseTrayMenu();
        return 0;
    case platform::WM_ACTIVATE:
        // Losing activation, or a press that no row takes, closes the menu like a lost focus.
        if (platform::LOWORD(wParam) == platform::WA_INACTIVE || wParam == ui::kActivateOnPress)
            CloseTrayMenu();
        return 0;
    case platform::WM_COMMAND: {
        const uint32_t code = platform::HIWORD(wParam);
        // Only plain commands (code 0) and click notifications act; other notifications are
        // swallowed.
        if (code != 0 && code != ui::kNotifyClick)
            return 0;
        const int id = static_cast<int>(platform::LOWORD(wParam));
        // The menu is closed before acting, so restoring or quitting never runs with the menu
        // still open.
        CloseTrayMenu();
        if (id == 1001)
            RestoreFromTray();
        else if (id == 1002)
            QuitApplication(false);
        return 0;
    }
    default:
        return platform::DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

// Any open menu is closed first, so at most one exists. The window is opened at y minus the layout
// height, so its bottom edge lands on y. gMenu is set both in the build callback and from the
// returned handle, which is null on failure; the poll timer, focus and topmost order are applied
// only to a window that was made.
void ShowTrayMenu(HWND owner, int32_t x, int32_t y) {
    CloseTrayMenu();
    gLayout = std::u16string(ChooseLayout(kMenuLayout, kMenuLayoutLow));
    const int height = ui::GetSkinInt(gLayout, 0, u"Height");
    HWND window = ui::CreateFrameWindow(
        owner, gLayout, &MenuFrameProc,
        [](ui::SkinFrame* frame) {
            gMenu = frame->GetWindowHandle();
            ui::CreateMenuItem(frame, gLayout, 1001, -1, -1);
            ui::CreateImageControl(frame, gLayout, 1003, -1, -1);
            ui::CreateMenuItem(frame, gLayout, 1002, -1, -1);
        },
        x, y - height, 0, 0);
    gMenu = window;
    if (!window)
        return;
    platform::SetTimer(window, kOutsideTimer, kOutsidePollMs);
    platform::SetForegroundWindow(window);
    platform::SetFocus(window);
    platform::SetWindowPos(window, platform::HWND_TOPMOST, 0, 0, 0, 0,
                           platform::SWP_NOMOVE | platform::SWP_NOSIZE);
}

void CloseTrayMenu() {
    HWND window = gMenu;
    // gMenu is cleared before the frame is destroyed, so a nested CloseTrayMenu, for example from
    // the focus loss the destroy causes, finds nothing to close.
    gMenu = 0;
    if (window && ui::FrameOf(window))
        ui::DestroyFrame(window);
}

HWND TrayMenuWindow() {
    return gMenu;
}

} // namespace frames
