#pragma once
// Small operations on the controls of a frame window, shared by the frames. Each does nothing
// when the window has no frame or the frame has no control of that id.
#include <cstdint>
#include <string_view>

#include "platform/Messages.h"

namespace ui {
class SkinFrame;
class SkinControl;
} // namespace ui

namespace frames {

ui::SkinFrame* FrameFor(platform::HWND window);
ui::SkinControl* ControlOf(platform::HWND window, int id);
void SetControlText(platform::HWND window, int id, std::u16string_view text);
void ShowControl(platform::HWND window, int id, bool show);
void EnableControl(platform::HWND window, int id, bool enable);
void SetBarPosition(platform::HWND window, int id, int position);
bool IsChecked(platform::HWND window, int id);
void SetChecked(platform::HWND window, int id, bool checked);

// The plain layout on a system of major version 6 or more, else the "_low" one.
std::u16string_view ChooseLayout(std::u16string_view plain, std::u16string_view low);

// Timers of a window that the frames start and stop by id.
void StartWindowTimer(platform::HWND window, uint32_t id, uint32_t ms);
void StopWindowTimer(platform::HWND window, uint32_t id);

} // namespace frames
