#pragma once
// Publishing this process's top-level windows for other processes (WindowService.h).
// Internal to the platform layer.
#include <string>

#include "platform/Messages.h"

namespace platform::window {

// Makes the window findable by class name and reachable by its handle from other processes.
// Does nothing when publishing is off (see WindowService.h).
void PublishWindow(HWND window, const std::string& className);
void UnpublishWindow(HWND window);

} // namespace platform::window
