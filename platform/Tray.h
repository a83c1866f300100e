#pragma once
// The notification-area (tray) icon of a window, its tip and its balloon.
//
// x11: an icon docked into the tray manager through the XEmbed tray protocol when one runs, the
// balloon as a desktop notification over the session bus. Without a tray manager the icon's state
// is kept all the same, and a window that owns an icon and is parked off screen (minimise to tray)
// is iconified instead, so the user can always bring it back; when the window manager gives it
// back, the icon's callback receives WM_LBUTTONDOWN as if the icon had been clicked.
// headless: a stand-in that records every change (GetTrayState).
//
// Clicks on the icon reach the window as its callback message with wParam = the icon's id and
// lParam = WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN or WM_RBUTTONUP.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Messages.h"

namespace platform {

constexpr uint32_t NIM_ADD = 0;
constexpr uint32_t NIM_MODIFY = 1;
constexpr uint32_t NIM_DELETE = 2;

constexpr uint32_t NIF_MESSAGE = 0x01;
constexpr uint32_t NIF_ICON = 0x02;
constexpr uint32_t NIF_TIP = 0x04;
constexpr uint32_t NIF_STATE = 0x08;
constexpr uint32_t NIF_INFO = 0x10;

constexpr uint32_t NIIF_NONE = 0;
constexpr uint32_t NIIF_INFO = 1;
constexpr uint32_t NIIF_WARNING = 2;
constexpr uint32_t NIIF_ERROR = 3;

// One icon record; fields count only when their NIF_ bit is in flags. Texts longer than the
// record's limits (tip 127, balloon text 255, balloon title 63 characters) are cut.
struct NOTIFYICONDATA {
    HWND window = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t callbackMessage = 0;
    // NIF_ICON: the program's icon (SetApplicationIcon in Window.h) is the only icon there is.
    std::u16string tip;
    // NIF_INFO: an empty text hides the balloon; a non-empty one shows it for `timeout` ms.
    std::u16string info;
    std::u16string infoTitle;
    uint32_t timeout = 0;
    uint32_t infoFlags = NIIF_NONE;
};

// NIM_ADD fails for an icon that exists, NIM_MODIFY and NIM_DELETE for one that does not.
bool ShellNotifyIcon(uint32_t command, const NOTIFYICONDATA& data);

// What the tray shows now, and every balloon shown since the display opened.
struct TrayIconState {
    HWND window = 0;
    uint32_t id = 0;
    uint32_t callbackMessage = 0;
    std::u16string tip;
    bool docked = false;        // a tray manager shows it
    bool balloonShown = false;  // a balloon is up
    std::u16string balloonText; // the balloon up now
    std::u16string balloonTitle;
};
struct BalloonRecord {
    HWND window = 0;
    uint32_t id = 0;
    std::u16string text; // empty: the balloon was hidden
    std::u16string title;
    uint32_t timeout = 0;
};
struct TrayState {
    std::vector<TrayIconState> icons;
    std::vector<BalloonRecord> balloons;
};
TrayState GetTrayState();

} // namespace platform
