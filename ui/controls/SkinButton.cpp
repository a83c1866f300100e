/*
 * Implements how the button family behaves. HandleMessage records the mouse point and turns away
 * disabled or hidden buttons; SkinControl then dispatches to the OnHover, OnPress, OnRelease and
 * OnLeave overrides here. Those handlers set state_, call Click and Notify, and redraw through
 * Update, which picks the state image to show. Radio buttons share a file-static multimap keyed by
 * group: the constructor fills it, the destructor empties it, and SetChecked and Click walk it to
 * uncheck siblings.
 */
#include "ui/controls/SkinButton.h"

#include <map>

#include "platform/Clock.h"

namespace ui {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// Group number -> radio buttons of that group. Touched only on the UI thread, which creates,
// clicks and destroys every control, so it needs no lock.
std::multimap<int, SkinButton*>& RadioRegistry() {
    static std::multimap<int, SkinButton*> registry;
    return registry;
}

} // namespace

SkinButton::SkinButton(const ControlSpec& desc) : SkinControl(desc) {
    if (!(style() & kButtonRadio))
        return;
    auto& registry = RadioRegistry();
    // A count of 0 means no live radio button of this group exists yet, so this one starts
    // checked. A group whose buttons were all destroyed starts over with the next one created.
    if (registry.count(group()) == 0) {
        checked_ = true;
        state_ = kButtonChecked;
    }
    registry.emplace(group(), this);
}

SkinButton::~SkinButton() {
    auto& registry = RadioRegistry();
    // Scans the whole map by pointer instead of only this group's range. erase returns the
    // following iterator, so the walk stays valid while entries are removed.
    for (auto it = registry.begin(); it != registry.end();)
        it = it->second == this ? registry.erase(it) : std::next(it);
}

int SkinButton::RadioGroupSize(int group) {
    return static_cast<int>(RadioRegistry().count(group));
}

void SkinButton::SetChecked(bool checked) {
    checked_ = checked;
    state_ = checked ? kButtonChecked : kButtonNormal;
    if (checked && (style() & kButtonRadio)) {
        auto [from, to] = RadioRegistry().equal_range(group());
        // Siblings are unchecked through SetChecked(false), which redraws each one. That call
        // passes false, so it never walks the group again.
        for (auto it = from; it != to; ++it)
            if (it->second != this && it->second->checked_)
                it->second->SetChecked(false);
    }
    Update();
}

int SkinButton::SetEnabled(bool enabled) {
    SetEnabledFlag(enabled);
    Update();
    return enabled ? 1 : 0;
}

void SkinButton::Update() {
    if (!IsDrawingEnabled() || !visible())
        return;
    // A parent that keeps its background rebuilds the button's area from it when the button is
    // redrawn below; erasing it first would only do that work twice.
    if (parent() && parent()->backgroundCopy().empty())
        parent()->EraseChild(this);
    if (enabled()) {
        // Only these four states are shown directly; any other value leaves the current image
        // unchanged. lastState_ is recorded only while the button is enabled.
        if (state_ == kButtonNormal || state_ == kButtonHover || state_ == kButtonPressed ||
            state_ == kButtonChecked)
            ShowState(state_);
        lastState_ = state_;
    } else {
        ShowState(kButtonDisabledImage);
    }
    // Because this runs after the state choice, checked wins. Moving it earlier would let hover,
    // pressed or the disabled face replace image 4.
    if (checked_)
        ShowState(kButtonChecked);
    // A state image never given falls back to image 0 (currentImage does that).
    SkinControl::Update();
}

LRESULT SkinButton::HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The point is stored before the enabled and visible check, so lastPoint() follows the mouse
    // even over a disabled or hidden button.
    if (message >= platform::WM_MOUSEFIRST && message <= platform::WM_MOUSELAST)
        lastPoint_ = PointOf(lParam);
    if (!enabled() || !visible()) {
        // A disabled or hidden button falls back to normal and swallows the message, so no hover,
        // press or click handler runs.
        state_ = kButtonNormal;
        return 0;
    }
    return SkinControl::HandleMessage(message, wParam, lParam);
}

LRESULT SkinButton::OnMouseMove(Point) {
    ApplyCursor();
    return 0;
}

LRESULT SkinButton::OnHover(Point) {
    state_ = kButtonHover;
    if (HasStateImage(kButtonHover))
        Update();
    if (hoverNotify_)
        Notify(kNotifyHover);
    return 0;
}

LRESULT SkinButton::OnPress(Point) {
    pressed_ = true;
    pressTick_ = platform::GetTickCount64();
    // With click-on-press the click fires on the down stroke, and OnRelease then skips it, so one
    // press never clicks twice.
    if (clickOnPress_)
        Click();
    // Only a push button, one with no bits in the low style byte, shows the pressed image; check
    // boxes and radio buttons keep their own state.
    if (IsPushButton())
        state_ = kButtonPressed;
    ApplyCursor();
    Update();
    return 0;
}

LRESULT SkinButton::OnRelease(Point) {
    // pressed_ is set only by a press on this button and cleared on leave. A button pressed
    // elsewhere and released here therefore does not click.
    if (pressed_ && !clickOnPress_)
        Click();
    if (IsPushButton())
        state_ = kButtonHover;
    ApplyCursor();
    Update();
    // Cleared after the redraw, so the redraw still sees the press.
    pressed_ = false;
    return 0;
}

LRESULT SkinButton::OnLeave() {
    state_ = kButtonNormal;
    pressed_ = false;
    Update();
    if (hoverNotify_)
        Notify(kNotifyLeave);
    // (-1, -1) marks that the mouse is no longer over the button.
    lastPoint_ = Point{-1, -1};
    return 0;
}

void SkinButton::Click() {
    // A check box toggles through SetChecked. A click never unchecks a radio button: it unchecks
    // the others of its group and sets its own flag directly, with no redraw here, because OnPress
    // and OnRelease call Update right after Click.
    if (style() & kButtonCheckBox) {
        SetChecked(!checked_);
    } else if (style() & kButtonRadio) {
        auto [from, to] = RadioRegistry().equal_range(group());
        for (auto it = from; it != to; ++it)
            if (it->second != this && it->second->checked_)
                it->second->SetChecked(false);
        checked_ = true;
        state_ = kButtonChecked;
    }
    Notify(kNotifyClick);
}

void SkinButton::Notify(int code) {
    // lParam carries the button's own pointer alongside the identifier and code.
    PostNotify(platform::WM_COMMAND, platform::MAKEWPARAM(id(), code),
               reinterpret_cast<LPARAM>(this));
}

void SkinButton::ApplyCursor() const {
    // The hand-cursor style is applied last, so it overrides a cursor set by SetCursorShape.
    if (cursor_)
        platform::SetCursor(*cursor_);
    if (style() & kButtonHandCursor)
        platform::SetCursor(platform::Cursor::Hand);
}

} // namespace ui
