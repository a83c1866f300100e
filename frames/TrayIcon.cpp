// The tray icon through the platform's notification area.
#include "frames/TrayIcon.h"

#include "frames/FrameTexts.h"
#include "platform/Tray.h"
#include "platform/Window.h"
#include "ui/host/SkinFrame.h"

namespace frames {

using platform::HWND;

namespace {

// The icon's identity and the tray frame window: user-interface thread only.
uint32_t gIconId = 0;
uint32_t gCallback = 0;
HWND gTrayFrame = 0;

platform::NOTIFYICONDATA Record(HWND window, uint32_t flags) {
    platform::NOTIFYICONDATA data;
    data.window = window;
    data.id = gIconId;
    data.flags = flags;
    data.callbackMessage = gCallback;
    return data;
}

} // namespace

void AddTrayIcon(HWND window, uint32_t callbackMessage, uint32_t id) {
    gIconId = id;
    gCallback = callbackMessage;
    platform::ShellNotifyIcon(platform::NIM_ADD,
                              Record(window, platform::NIF_MESSAGE | platform::NIF_ICON));
    // The companion window: its layout is not in the skin, so it has no size and is never seen;
    // the icon's callback acts only while it exists.
    gTrayFrame = ui::CreateFrameWindow(window, kTrayLayout, &platform::DefWindowProc, nullptr, 200,
                                       100, 0, 0);
}

void SetTrayTip(HWND window) {
    platform::NOTIFYICONDATA data = Record(window, platform::NIF_TIP);
    data.tip = kRunningText;
    platform::ShellNotifyIcon(platform::NIM_MODIFY, data);
}

void ShowTrayBalloon(HWND window) {
    platform::NOTIFYICONDATA data = Record(window, platform::NIF_MESSAGE | platform::NIF_INFO);
    data.info = kRunningText;
    data.timeout = 3000;
    data.infoFlags = platform::NIIF_INFO;
    platform::ShellNotifyIcon(platform::NIM_MODIFY, data);
}

void HideTrayBalloon(HWND window) {
    platform::NOTIFYICONDATA data = Record(window, platform::NIF_MESSAGE | platform::NIF_ICON |
                                                       platform::NIF_TIP | platform::NIF_INFO);
    data.timeout = 3;
    platform::ShellNotifyIcon(platform::NIM_MODIFY, data);
}

void RemoveTrayIcon(HWND window) {
    HideTrayFrame();
    platform::ShellNotifyIcon(platform::NIM_DELETE, Record(window, 0));
    // The companion goes with the icon (the main window is destroyed right after).
    HWND trayFrame = gTrayFrame;
    gTrayFrame = 0;
    if (trayFrame && ui::FrameOf(trayFrame))
        ui::DestroyFrame(trayFrame);
}

void HideTrayFrame() {
    if (gTrayFrame && platform::IsWindow(gTrayFrame))
        platform::ShowWindow(gTrayFrame, platform::SW_HIDE);
}

HWND TrayFrameWindow() {
    return gTrayFrame;
}

} // namespace frames
