#pragma once
// Making and destroying controls by type code.
#include "ui/host/SkinControl.h"

namespace ui {

// A new control of `desc.type`: 1 SkinStatic, 2 SkinButton, 9 SkinProgressBar. Nothing for any
// other code (the frame, 7, is made by CreateFrameWindow). With a parent the parent owns it and
// the pointer returned only observes it; without one the caller destroys it.
SkinControl* CreateControl(const ControlSpec& desc);
// The Parts' positional form.
SkinControl* CreateControl(int id, int group, int type, std::uint32_t style, int anchoring,
                           int left, int top, int right, int bottom, SkinControl* parent);
// Removes the control from its parent and destroys it with its children.
void DestroyControl(SkinControl* control);

} // namespace ui
