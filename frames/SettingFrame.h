#pragma once
// The setting frame: one check box "下次不再提醒" whose state is stored in the start gate when
// the frame closes.
#include "platform/Messages.h"

namespace frames {

void OpenSettingFrame(platform::HWND owner);
// Stores the check box through SaveDontRemind, then destroys the frame; nothing without one.
void CloseSettingFrame();
platform::HWND SettingWindow();

} // namespace frames
