#pragma once
// Builders that turn a layout section into a control: each reads the section of `id` in the
// layout file `path`, creates the control in `parent` (the frame) and renders its faces. Each
// returns the new control (owned by the frame), or nothing, creating nothing, when a required
// image fails to load or the layout's geometry cannot be drawn without reading or writing past
// a buffer.
#include <optional>
#include <string_view>

#include "ui/controls/SkinButton.h"
#include "ui/controls/SkinProgressBar.h"
#include "ui/controls/SkinStatic.h"
#include "ui/host/FrameBackground.h"

namespace ui {

class SkinFrame;

// A picture at (x, y), or at the keys' position where x or y is negative; w and h (0: the
// image's own size) scale it through the nine-grid (exstyle 2: the keys cx1..cy3, else thirds).
SkinStatic* CreateImageControl(SkinControl* parent, std::u16string_view path, int id, int x, int y);
// A text: font keys through ApplyTextStyle, text_x/text_y, Center; the first "#" of its text
// becomes a line break.
SkinStatic* CreateLabel(SkinControl* parent, std::u16string_view path, int id);
void ApplyTextStyle(SkinControl* control, int id, std::u16string_view path);
// Style 0x2; faces 0 (unchecked mark) and 4 (checked mark) from the two halves of the image.
SkinButton* CreateCheckBox(SkinControl* parent, std::u16string_view path, int id);
// Text over the frame background in FontColor1 (state 0) and FontColor2 (states 1 and 2).
SkinButton* CreateLinkLabel(SkinControl* parent, std::u16string_view path, int id, int x, int y);
// A menu row: state 0 normal, 1 selected (only with SelectColor), 3 disabled.
SkinButton* CreateMenuItem(SkinControl* parent, std::u16string_view path, int id, int x, int y);
// Faces cut from a strip, scaled through the nine-grid, with the caption (or the text key)
// drawn in each state's colour; the pressed face's text sits 2 pixels lower.
SkinButton* CreateTextButton(SkinControl* parent, std::u16string_view path, int id,
                             std::optional<std::u16string_view> caption = std::nullopt);
// One face per state, each as wide as the strip divided by state_cnt.
SkinButton* CreateImageButton(SkinControl* parent, std::u16string_view path, int id);
// Track faces of length real_len keeping the back image's right-hand 50-pixel cap, and a fill
// strip.
SkinProgressBar* CreateProgressBar(SkinControl* parent, std::u16string_view path, int id);

} // namespace ui
