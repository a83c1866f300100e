#pragma once
// Driving a display from tests and tools: synthetic input and screenshots.
//
// headless: the input is queued and taken by the message loop one event at a time, as input from a
// device would be (it may be injected from any thread). x11: the input goes through the XTest
// extension when the server has it, so it takes the server's own path (returns false without it).
#include <cstdint>
#include <string>

#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace platform {

enum class MouseButton { Left, Right, Middle };

bool InjectPointerMove(POINT screen);
bool InjectButton(MouseButton button, bool down);
// Moves to the point, then presses and releases.
bool InjectClick(POINT screen, MouseButton button = MouseButton::Left);
// Wheel notches: positive away from the user.
bool InjectWheel(int notches);
// A virtual key (VK_ codes); a key with a character also gives WM_CHAR on the way down.
bool InjectKey(int virtualKey, bool down);
// A click on a tray icon: `mouseMessage` is WM_LBUTTONDOWN, WM_RBUTTONDOWN, ... .
bool InjectTrayClick(HWND window, uint32_t id, uint32_t mouseMessage);

// Runs the queue until no message, event or paint is pending (timers due now fire once);
// a WM_QUIT found on the way stays queued. Returns the number of messages dispatched.
int DispatchPending();

// Waits until the display has carried out everything asked of it so far (x11: a round trip), so
// that another client sees the windows as the program left them.
bool SyncDisplay();

// Saves a window's current image (as presented, with its region cut out as transparent) or the
// whole screen composed from every visible window as a PNG file.
bool SaveWindowPng(HWND window, const std::string& path);
bool SaveScreenPng(const std::string& path);

} // namespace platform
