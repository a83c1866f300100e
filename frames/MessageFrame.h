#pragma once
// The close confirmation: a modal message frame asking whether to end the installation.
//
// User-interface thread only; the modal loop runs nested inside a command handler of the main
// frame or the error frame.
#include "platform/Messages.h"

namespace frames {

constexpr int kConfirmOk = 1;
constexpr int kConfirmCancel = 2;

// Opens the frame above the taskbar corner (centred by its layout) and returns kConfirmOk or
// kConfirmCancel when it is gone. OK quits the program; cancel puts back a parked error frame
// and, once the suite call began, runs the hand-off again.
int ShowCloseConfirmation(platform::HWND owner);
bool IsCloseConfirmationOpen();
platform::HWND CloseConfirmationWindow();

} // namespace frames
