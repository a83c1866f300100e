/*
 * Draws a label that holds either a text or a picture. SetText and SetCentred store their value
 * and redraw, and SetPicture writes the picture into state image 0 at once. When a text is set,
 * Update rebuilds image 0 from the parent's background, an optional fill colour and the text laid
 * out in TextBox. It then shows image 0 and hands it to the parent.
 */
#include "ui/controls/SkinStatic.h"

#include "ui/text/DrawTextInto.h"

namespace ui {

namespace {

constexpr int kDefaultTextTop = 6;
constexpr std::size_t kBlankTextChars = 256;

} // namespace

void SkinStatic::SetText(std::optional<std::u16string_view> text) {
    // Passing no text does not clear it: blanks are stored, so Update still takes the text path
    // and paints background over the old glyphs.
    text_ = text ? std::u16string(*text) : std::u16string(kBlankTextChars, u' ');
    Update();
}

void SkinStatic::SetPicture(const Image& picture) {
    Fill(ImageCanvas(), 0);
    Put(ImageCanvas(), 0, 0, CanvasOf(picture), PutMode::Copy);
    picture_ = true;
    if (parent())
        parent()->EraseChild(this);
    Update();
}

void SkinStatic::SetTextOffset(int x, int y) {
    textOffsetX_ = x;
    textOffsetY_ = y;
}

void SkinStatic::SetCentred(bool centred) {
    centred_ = centred;
    Update();
}

Rect SkinStatic::TextBox() const {
    Rect box{0, 0, width(), height()};
    // A negative offset shrinks the box from the right or bottom instead.
    if (textOffsetX_ >= 0)
        box.left = textOffsetX_;
    else
        box.right = width() + textOffsetX_;
    // For example, with height 30 a y offset of 3 gives top 3 and bottom 30, while -4 keeps top 0
    // and gives bottom 26.
    if (textOffsetY_ > 0)
        box.top = textOffsetY_;
    else if (textOffsetY_ == 0)
        box.top = kDefaultTextTop;
    else
        box.bottom = height() + textOffsetY_;
    return box;
}

void SkinStatic::Update() {
    if (!IsDrawingEnabled() || !visible())
        return;
    if (text_) {
        Image& own = ownImage();
        // Starting from the parent's background means a text change leaves no old glyphs under a
        // transparent label.
        CopyParentBackground(rect(), own);
        // The label's own background colour, when it has one, lies under its text.
        if (backgroundFill() != 0)
            Fill(ImageCanvas(), backgroundFill());
        TextJob job;
        job.box = TextBox();
        job.charSpacing = charSpacing();
        job.rowSpacing = rowSpacing();
        job.align = textAlign();
        job.color = textColor();
        job.fontSize = fontSize();
        job.style = fontStyle();
        job.face = fontName();
        job.text = *text_;
        DrawTextInto(ImageCanvas(), job, centred_);
    } else if (!picture_) {
        return;
    }
    ShowState(0);
    SkinControl::Update();
}

} // namespace ui
