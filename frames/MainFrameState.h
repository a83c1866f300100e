#pragma once
// The main frame's state and timers, for the main frame's own source files.
#include <cstdint>

#include "frames/MainFrame.h"

namespace frames {

// The one record of the main frame. Only the user-interface thread touches it.
MainFrameState& MainState();

// Timers 100 to 700 of the main window, tracked in the state.
void StartMainTimer(uint32_t id, uint32_t ms);
void StopMainTimer(uint32_t id);

// Ends the program from the frame: tray icon, setting, menu and error frames, timers, the
// window, then the quit message. Nothing when the frame is gone already.
void CloseMainFrame();

// The workflow message handler (MainFrameMessages.cpp).
void HandleWorkflowMessage(const app::WorkflowMessage& record);
// The iTunes gate: waits for iTunes to close, else starts the device install.
void RunItunesGate();
// The title of the package at the index, empty when there is none.
std::u16string PackageTitle(int index);
// The device install through the workflow calls.
void StartDeviceInstallCall(bool flag);

} // namespace frames
