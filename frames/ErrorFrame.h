#pragma once
// The error frame: a small modal window owned by the main frame showing one failure or notice
// of the workflow (icon, message, an optional picture, at most one button), the finish screen
// (900005) and the passcode-lock screen. At most one is open at a time.
//
// User-interface thread only; the modal loop runs nested inside a handler of the main frame.
#include <cstdint>
#include <string>

#include "app/WorkflowMessage.h"
#include "platform/Messages.h"

namespace frames {

constexpr int32_t kNoErrorCode = -1111;
// The packed version 5.1.1 (major x 65536 + minor x 256 + patch) that parts too old from not
// supported in the 900001 screen.
constexpr int32_t kOldestSupportedVersion = 0x50101;

// Opens the frame for the record (the lock screen with `unlock`) and returns when it is gone.
// Does nothing for no record or when the record's error is the one shown now.
void ShowErrorScreen(platform::HWND owner, const app::WorkflowMessage* record, bool unlock);
void DestroyErrorScreen();
// DestroyErrorScreen once the lock screen has been shown or while 900003 is shown.
void CloseErrorScreenIfDone();
// Parks the open frame off the screen, keeping its place; RestoreErrorScreen puts it back.
void HideErrorScreen();
void RestoreErrorScreen();

// For tests and the other frames.
platform::HWND ErrorWindow();
int32_t CurrentErrorCode();
bool UnlockShown();
// The message shown for a record (the 10315 rule and the 900001 version split included).
std::u16string ErrorMessageFor(const app::WorkflowMessage& record);
void ResetErrorFrameState();

platform::LRESULT ErrorFrameProc(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                 platform::LPARAM lParam);

} // namespace frames
