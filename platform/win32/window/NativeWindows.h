#pragma once
// The system windows behind the window records on Windows (Win32Backend.cpp), for the native
// window service. Internal to the platform layer.
#include <cstdint>

#include "platform/Messages.h"

namespace platform::window {

// The system window of one of our windows (0 when it has none).
uintptr_t NativeWindowOf(HWND window);
// Our window behind a system window (0 when the system window is not one of ours).
HWND WindowOfNative(uintptr_t native);

} // namespace platform::window
