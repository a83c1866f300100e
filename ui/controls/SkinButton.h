#pragma once
// The button family: push button, check box, radio button, link, menu row, text and image
// button, told apart only by their state images and style bits. Clicks are reported to the frame
// as WM_COMMAND with the identifier in the low word and kNotifyClick in the high word.
#include <cstdint>
#include <optional>

#include "platform/Window.h"

#include "ui/host/SkinControl.h"

namespace ui {

// Style bits of the family.
inline constexpr std::uint32_t kButtonCheckBox = 0x2;
inline constexpr std::uint32_t kButtonRadio = 0x4;
inline constexpr std::uint32_t kButtonHandCursor = 0x8;

// Button states; image 3 is the disabled face.
inline constexpr int kButtonNormal = 0;
inline constexpr int kButtonHover = 1;
inline constexpr int kButtonPressed = 2;
inline constexpr int kButtonDisabledImage = 3;
inline constexpr int kButtonChecked = 4;

// High words of the WM_COMMAND a button posts.
inline constexpr int kNotifyHover = 1;
inline constexpr int kNotifyLeave = 2;
inline constexpr int kNotifyClick = 3;

class SkinButton : public SkinControl {
public:
    // A radio button joins the registry of its group; the first of a group starts checked.
    explicit SkinButton(const ControlSpec& desc);
    // Leaves the radio registry.
    ~SkinButton() override;

    // Checked shows image 4 whatever the state; a checked radio button unchecks its group.
    void SetChecked(bool checked);
    bool IsChecked() const { return checked_; }
    // Always redraws, whether drawing could show it or not.
    int SetEnabled(bool enabled) override;
    void Update() override;
    platform::LRESULT HandleMessage(std::uint32_t message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void SetClickOnPress(bool onPress) { clickOnPress_ = onPress; }
    void SetHoverNotify(bool notify) { hoverNotify_ = notify; }
    // A cursor shown while the mouse moves over or presses the button (none: the frame's arrow).
    void SetCursorShape(std::optional<platform::Cursor> cursor) { cursor_ = cursor; }
    int state() const { return state_; }
    int lastState() const { return lastState_; }
    bool pressed() const { return pressed_; }
    Point lastPoint() const { return lastPoint_; }

    // Radio buttons of `group` alive now, in creation order (for tests).
    static int RadioGroupSize(int group);

protected:
    platform::LRESULT OnMouseMove(Point) override;
    platform::LRESULT OnHover(Point) override;
    platform::LRESULT OnLeave() override;
    platform::LRESULT OnPress(Point) override;
    platform::LRESULT OnRelease(Point) override;

private:
    void Click();
    void Notify(int code);
    bool IsPushButton() const { return (style() & 0xFF) == 0; }
    void ApplyCursor() const;

    int state_ = kButtonNormal;
    int lastState_ = kButtonNormal;
    bool checked_ = false;
    bool pressed_ = false;
    bool clickOnPress_ = false;
    std::uint64_t pressTick_ = 0;
    Point lastPoint_{-1, -1};
    bool hoverNotify_ = false;
    std::optional<platform::Cursor> cursor_;
};

} // namespace ui
