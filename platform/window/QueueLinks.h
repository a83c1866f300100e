#pragma once
// The links between the message queue and the window layer. Internal to the platform layer.
#include "platform/MessageQueue.h"

namespace platform::window {

// WM_PAINT of a visible window with an invalid area, if there is one (UI thread).
bool TakePaintMessage(MSG* msg);
bool PaintPending();

// Whether an event source has events read in and waiting for Pump (implemented by the queue).
bool AnySourcePending();

// Whether the handle names a window of another process (its upper half is not this process id).
bool IsForeignHandle(HWND window);
bool PostRemoteMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT SendRemoteMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

} // namespace platform::window
