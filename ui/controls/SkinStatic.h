#pragma once
// A picture or a text, never enabled: pressing on it drags the window.
#include <optional>
#include <string>
#include <string_view>

#include "ui/host/SkinControl.h"

namespace ui {

class SkinStatic : public SkinControl {
public:
    explicit SkinStatic(const ControlSpec& desc) : SkinControl(desc) {}

    // Replaces the text (none: 256 blanks) and redraws.
    void SetText(std::optional<std::u16string_view> text);
    // Copies the picture into the own image (clipped to the control), erases the control from
    // the frame and redraws.
    void SetPicture(const Image& picture);
    // Text box offsets; no redraw. A top offset of 0 puts the text 6 pixels down.
    void SetTextOffset(int x, int y);
    void SetCentred(bool centred);

    void Update() override;

    const std::optional<std::u16string>& text() const { return text_; }
    bool hasPicture() const { return picture_; }
    int textOffsetX() const { return textOffsetX_; }
    int textOffsetY() const { return textOffsetY_; }
    bool centred() const { return centred_; }
    // The text box inside the control, top-down.
    Rect TextBox() const;

private:
    bool picture_ = false;
    std::optional<std::u16string> text_;
    int textOffsetX_ = 0;
    int textOffsetY_ = 0;
    bool centred_ = false;
};

} // namespace ui
