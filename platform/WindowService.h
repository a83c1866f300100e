#pragma once
// Windows of other processes: finding a top-level window by class name and posting or sending it
// messages, the same way on every display backend.
//
// Every top-level window with a class name is published as a Unix socket in the window folder:
// VIGIL_WINDOW_FOLDER when set, else (x11 only) "vigil-windows" under XDG_RUNTIME_DIR or, without
// one, /tmp/vigil-windows-<uid>. A headless display publishes only when VIGIL_WINDOW_FOLDER is set,
// so unit tests never touch a shared folder. An entry whose process is gone (nobody listens on the
// socket) is removed and never found; peers of another user are refused.
//
// PostMessage and SendMessage (MessageQueue.h) take handles of other processes: the message
// (number, wParam, lParam) is delivered to that window's queue; pointers do not travel, so
// lParam is a plain number there. A cross-process SendMessage waits at most 5 s for the answer
// (0 after that, with WAIT_TIMEOUT) while it keeps serving messages sent to this process.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Messages.h"

namespace platform {

// The first live top-level window of that class (case-sensitive, any process, own windows
// first), or 0.
HWND FindWindow(std::string_view className);
// The id of the process owning the window (0 when it is not a window). The thread id of the
// result is not kept on this platform: the function returns the process id as well.
uint32_t GetWindowThreadProcessId(HWND window, uint32_t* processId);
// Whether the window belongs to this process.
bool IsOwnWindow(HWND window);
// The handle of the window that process `processId` named by the low 32 bits of its handle (a
// command line carries no more; a message's wParam carries the whole handle, which needs no
// conversion). 0 when that process has no such window that can be known.
HWND WindowFromShortNumber(uint32_t low, int processId);
// The folder in use; empty when publishing is off.
std::string WindowServiceFolder();

} // namespace platform
