#pragma once
// The tray menu: "显示" brings the main window back, "退出" ends the program. It closes when it
// loses the focus or the user clicks outside it.
#include <cstdint>

#include "platform/Messages.h"

namespace frames {

// Opens the menu with its bottom-left corner at the screen point.
void ShowTrayMenu(platform::HWND owner, int32_t x, int32_t y);
void CloseTrayMenu();
platform::HWND TrayMenuWindow();

} // namespace frames
