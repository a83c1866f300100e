#pragma once
// The shared state of the display: the open backend, the window table, stacking order, focus and
// activation. One per process, used on the user-interface thread only. Internal to the platform
// layer.
#include <vector>

#include "platform/window/Backend.h"

namespace platform::window {

// The open backend; opens the default display when none is open (null when that fails).
Backend* TheBackend();
// The open backend or null, without opening one.
Backend* OpenBackend();
void InstallBackend(std::unique_ptr<Backend> backend);
// Destroys every window and closes the backend.
void ShutdownBackend();
// The kind of the open display; safe on any thread.
DisplayKind OpenKind();

WindowRecord* FindRecord(HWND window);
// This process's windows, top of the stacking order first.
std::vector<WindowRecord*> Stacking();
// The visible window under a screen point, where the window's region counts.
HWND HitWindow(POINT screen);
bool RegionContains(const WindowRecord& w, POINT windowPoint);

// Reports from the display.
// The window manager moved or resized a window.
void DisplayMoved(HWND window, const RECT& rect);
// Keyboard focus went to one of our windows, or left one (to another program or to another of
// ours: only the window that is active now counts as losing it).
void DisplayFocus(HWND window);
void DisplayFocusLost(HWND window);
// The user closed the window through the window manager.
void DisplayClose(HWND window);
// The user brought an iconified window back.
void DisplayDeiconified(HWND window);
// Activates a window as a click does (WA_CLICKACTIVE).
void ActivateByClick(HWND window);

// Tray state shared by the backends (Tray.cpp).
const TrayIconState* FindTrayIcon(HWND window);
void ForgetTrayIcons();

// The PNG writer (top-down 0xAARRGGBB).
bool WritePng(const std::string& path, const uint32_t* argb, int32_t width, int32_t height);

} // namespace platform::window
