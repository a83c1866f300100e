/*
 * Maps a control type code to the matching SkinControl subclass and tears controls down again. The
 * positional CreateControl packs its arguments into a ControlSpec and forwards them to the spec
 * form.
 */
#include "ui/controls/ControlFactory.h"

#include <algorithm>

#include "ui/controls/SkinButton.h"
#include "ui/controls/SkinProgressBar.h"
#include "ui/controls/SkinStatic.h"

namespace ui {

SkinControl* CreateControl(const ControlSpec& desc) {
    switch (desc.type) {
    case kControlStatic:
        return new SkinStatic(desc);
    case kControlButton:
        return new SkinButton(desc);
    case kControlProgressBar:
        return new SkinProgressBar(desc);
    default:
        return nullptr;
    }
}

SkinControl* CreateControl(int id, int group, int type, std::uint32_t style, int anchoring,
                           int left, int top, int right, int bottom, SkinControl* parent) {
    return CreateControl(
        ControlSpec{id, group, type, style, anchoring, Rect{left, top, right, bottom}, parent});
}

void DestroyControl(SkinControl* control) {
    if (!control)
        return;
    // Detaching first stops the parent's child list from keeping a dangling pointer, because a
    // parent's destructor deletes every child it still lists.
    if (SkinControl* parent = control->parent())
        parent->DetachChild(control);
    delete control;
}

} // namespace ui
