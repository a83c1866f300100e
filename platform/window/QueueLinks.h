#pragma once
// The links between the message queue and the window layer. Internal to the platform layer.
#include "platform/MessageQueue.h"

namespace platform::window {

// WM_PAINT of a visible window with an invalid area, if there is one (UI thread).
bool TakePaintMessage(MSG* msg);
bool PaintPending();

// Registers `proc` under a handle the display chose (its system window's own); false when the
// handle is 0 or taken (implemented by the queue).
bool RegisterWindowAs(HWND handle, WindowProc proc);

// Whether an event source has events read in and waiting for Pump (implemented by the queue).
bool AnySourcePending();

// Whether the handle names a window of another process (each window service has its rule).
bool IsForeignHandle(HWND window);
bool PostRemoteMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT SendRemoteMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

} // namespace platform::window
