#pragma once
// Turns pointer and key events of a display into the window messages of Window.h: hit test,
// client or non-client message, double clicks, mouse-leave tracking and moving a window by its
// caption. Backends call it on the user-interface thread. Internal to the platform layer.
#include <cstdint>

#include "platform/Automation.h"
#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace platform::window {

// `target` is the window the event belongs to; 0 lets the router find the window under the point.
void RoutePointerMove(POINT screen, HWND target = 0);
void RouteButton(MouseButton button, bool down, POINT screen, HWND target = 0);
void RouteWheel(int delta, POINT screen, HWND target = 0);
// The pointer went to a window of another program.
void RoutePointerGone();
// A key went down or up; `character` (0: none) follows WM_KEYDOWN as WM_CHAR.
void RouteKey(int virtualKey, bool down, char16_t character);

// What the router has seen.
POINT LastPointer();
uint32_t ButtonBits();
bool KeyDown(int virtualKey);

// DefWindowProc's WM_NCLBUTTONDOWN on HTCAPTION.
void BeginCaptionMove(HWND window, POINT screen);
bool MovingWindow();
void EndCaptionMove();

bool TrackLeave(HWND window, uint32_t flags);
// A window goes: forget it everywhere.
void ForgetWindow(HWND window);
void ResetRouter();

} // namespace platform::window
