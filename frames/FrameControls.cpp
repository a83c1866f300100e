/*
 * Helpers that let frames act on a skin control by window handle and control id. Each looks up the
 * frame and child, checks the control's kind with dynamic_cast, and does nothing when the window
 * is null or the child is missing or of another kind. ChooseLayout picks the plain layout on OS
 * major version 6 or later and the low layout before it; the timer helpers skip null windows.
 */
#include "frames/FrameControls.h"

#include "platform/Environment.h"
#include "platform/MessageQueue.h"
#include "ui/controls/SkinButton.h"
#include "ui/controls/SkinProgressBar.h"
#include "ui/controls/SkinStatic.h"
#include "ui/host/SkinFrame.h"

namespace frames {

ui::SkinFrame* FrameFor(platform::HWND window) {
    return window ? ui::FrameOf(window) : nullptr;
}

ui::SkinControl* ControlOf(platform::HWND window, int id) {
    ui::SkinFrame* frame = FrameFor(window);
    return frame ? frame->FindChild(id) : nullptr;
}

void SetControlText(platform::HWND window, int id, std::u16string_view text) {
    if (auto* label = dynamic_cast<ui::SkinStatic*>(ControlOf(window, id)))
        label->SetText(text);
}

void ShowControl(platform::HWND window, int id, bool show) {
    if (ui::SkinFrame* frame = FrameFor(window))
        frame->ShowChild(id, show, true);
}

void EnableControl(platform::HWND window, int id, bool enable) {
    if (ui::SkinFrame* frame = FrameFor(window))
        frame->EnableChild(id, enable);
}

void SetBarPosition(platform::HWND window, int id, int position) {
    if (auto* bar = dynamic_cast<ui::SkinProgressBar*>(ControlOf(window, id)))
        bar->SetPosition(position);
}

// A missing control, or one that is not a button, reads as unchecked.
bool IsChecked(platform::HWND window, int id) {
    auto* box = dynamic_cast<ui::SkinButton*>(ControlOf(window, id));
    return box && box->IsChecked();
}

void SetChecked(platform::HWND window, int id, bool checked) {
    if (auto* box = dynamic_cast<ui::SkinButton*>(ControlOf(window, id)))
        box->SetChecked(checked);
}

std::u16string_view ChooseLayout(std::u16string_view plain, std::u16string_view low) {
    // For example, major version 5 gets the low layout, while 6 and 10 get the plain one.
    return platform::GetOsMajorVersion() >= 6 ? plain : low;
}

void StartWindowTimer(platform::HWND window, uint32_t id, uint32_t ms) {
    if (window)
        platform::SetTimer(window, id, ms);
}

void StopWindowTimer(platform::HWND window, uint32_t id) {
    if (window)
        platform::KillTimer(window, id);
}

} // namespace frames
