#pragma once
// The main window's tray icon, its tip and balloon, and the invisible tray frame window whose
// life gates the icon's callback.
#include "platform/Messages.h"

namespace frames {

void AddTrayIcon(platform::HWND window, uint32_t callbackMessage, uint32_t id);
void SetTrayTip(platform::HWND window);
void ShowTrayBalloon(platform::HWND window);
void HideTrayBalloon(platform::HWND window);
void RemoveTrayIcon(platform::HWND window);
void HideTrayFrame();
platform::HWND TrayFrameWindow();

} // namespace frames
