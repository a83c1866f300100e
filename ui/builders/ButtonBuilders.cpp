// The builders of the button family that draw text: check box, link, menu row, text button.
#include <algorithm>
#include <cstdlib>

#include "ui/builders/ControlBuilders.h"
#include "ui/builders/LayoutKeys.h"
#include "ui/controls/ControlFactory.h"
#include "ui/image/Canvas.h"
#include "ui/image/ScaleNineGrid.h"
#include "ui/skin/SkinReaders.h"
#include "ui/text/TextMetrics.h"

namespace ui {

namespace {

// Font keys every text builder reads; the face by the builder's rule.
FaceText ReadFaceText(std::u16string_view path, int id, FontNameRule rule) {
    // Only size, style, face and text are filled. Colour and row spacing keep their defaults for
    // the caller to set.
    FaceText t;
    t.size = GetSkinInt(path, id, u"FontSize");
    t.style = GetSkinInt(path, id, u"FontStyle");
    t.face = ReadFontName(path, id, rule);
    t.text = ReadSkinString(path, id, u"Text", kTextChars);
    return t;
}

SkinButton* MakeButton(SkinControl* parent, int id, std::uint32_t style, int anchoring,
                       const Rect& rect) {
    // The cast relies on CreateControl returning the button type for kControlButton.
    return static_cast<SkinButton*>(
        CreateControl(ControlSpec{id, 0, kControlButton, style, anchoring, rect, parent}));
}

// A face of the control's size holding the frame background under it (transparent where the
// frame keeps none).
Image BackgroundFace(const SkinControl& control) {
    // Each call starts a fresh face from the frame background, so text drawn on one state's face
    // never shows on the next.
    Image face = MakeImage(control.width(), control.height());
    control.CopyParentBackground(control.rect(), face);
    return face;
}

} // namespace

SkinButton* CreateCheckBox(SkinControl* parent, std::u16string_view path, int id) {
    const bool hide = GetSkinInt(path, id, u"hide") != 0;
    const int x = GetSkinInt(path, id, u"x"), y = GetSkinInt(path, id, u"y");
    int offX = GetSkinInt(path, id, u"t_offx");
    const int offY = GetSkinInt(path, id, u"t_offy");
    FaceText text = ReadFaceText(path, id, FontNameRule::ByOsVersion);
    text.color = GetSkinColor(path, id, u"FontColor");
    Image marks = LoadKeyImage(path, id, u"image");
    // The left half of the image is the unchecked mark and the right half the checked one; a
    // 26-pixel image gives mark = 13, while a 1-pixel image gives 0 and creates nothing.
    const int mark = marks.width / 2;
    if (marks.empty() || mark < 1)
        return nullptr;
    int w = GetSkinInt(path, id, u"w"), h = GetSkinInt(path, id, u"h");
    // With no width key, the width is the fitted text width plus the mark plus a 10-pixel gap.
    // FitText gets a copy so that text.text stays as read.
    if (w == 0) {
        std::u16string fitted = text.text;
        w = FitText(fitted, text.face, text.size, 1000, u'.') + mark + 10;
    }
    // With no height key, the height is the taller of one text line and the mark image.
    if (h == 0)
        h = std::max(FontLineHeight(text.face, text.size), marks.height);
    // The mark must fit in the control.
    if (h < marks.height || w < mark)
        return nullptr;
    // hide clears only the visible bit; the box stays enabled.
    const std::uint32_t style = (hide ? 0u : kStyleVisible) | kButtonCheckBox | kStyleEnabled;
    SkinButton* box = MakeButton(parent, id, style, 0, {x, y, x + w, y + h});
    if (!box)
        return nullptr;

    // A zero offset defaults to a 4-pixel gap between mark and text.
    if (offX == 0)
        offX = 4;
    // Rects here are left, top, right, bottom. A negative offX starts the text right after the
    // mark and pulls the right edge in: with w = 100, mark = 13 and offX = -6 the text spans
    // 13..94.
    Rect textBox{mark + offX, offY, w, h};
    if (offX < 0) {
        textBox.left = mark;
        textBox.right = w + offX;
    }
    if (offY < 0) {
        textBox.top = 0;
        textBox.bottom = h + offY;
    }
    const bool hasText = !text.text.empty();
    // With no text, both faces start as blank images instead of background copies.
    Image unchecked = hasText ? BackgroundFace(*box) : MakeImage(w, h);
    Image checked = hasText ? BackgroundFace(*box) : MakeImage(w, h);
    // Centres the mark vertically: h = 20 and a 13-pixel mark give markY = 3.
    const int markY = (h - marks.height) / 2;
    Put(CanvasOf(unchecked), 0, markY, CanvasOf(marks), Rect{0, 0, mark, marks.height},
        PutMode::Copy);
    Put(CanvasOf(checked), 0, markY, CanvasOf(marks), Rect{mark, 0, 2 * mark, marks.height},
        PutMode::Copy);
    DrawFaceText(unchecked, textBox, text, false);
    DrawFaceText(checked, textBox, text, false);
    box->SetStateImage(unchecked, kButtonNormal);
    box->SetStateImage(checked, kButtonChecked);
    return box;
}

SkinButton* CreateLinkLabel(SkinControl* parent, std::u16string_view path, int id, int x, int y) {
    const int w = GetSkinInt(path, id, u"w"), h = GetSkinInt(path, id, u"h");
    FaceText text = ReadFaceText(path, id, FontNameRule::FromLayout);
    const std::uint32_t normal = GetSkinColor(path, id, u"FontColor1");
    const std::uint32_t hover = GetSkinColor(path, id, u"FontColor2");
    SkinButton* link = MakeButton(parent, id, kStyleVisible | kStyleEnabled,
                                  GetSkinInt(path, id, u"layout_style"), {x, y, x + w, y + h});
    if (!link)
        return nullptr;
    const Rect box{0, 0, w, h};
    // Hover and pressed share one face, redrawn from the background with the FontColor2 text.
    Image face = BackgroundFace(*link);
    text.color = normal;
    DrawFaceText(face, box, text, false);
    link->SetStateImage(face, kButtonNormal);
    face = BackgroundFace(*link);
    text.color = hover;
    DrawFaceText(face, box, text, false);
    link->SetStateImage(face, kButtonHover);
    link->SetStateImage(face, kButtonPressed);
    return link;
}

SkinButton* CreateMenuItem(SkinControl* parent, std::u16string_view path, int id, int x, int y) {
    // If either coordinate is negative, both are replaced by the section's x and y.
    if (x < 0 || y < 0) {
        x = GetSkinInt(path, id, u"x");
        y = GetSkinInt(path, id, u"y");
    }
    const int textX = GetSkinInt(path, id, u"textx"), textY = GetSkinInt(path, id, u"texty");
    const int w = GetSkinInt(path, id, u"w"), h = GetSkinInt(path, id, u"h");
    FaceText text = ReadFaceText(path, id, FontNameRule::FromLayout);
    text.color = GetSkinColor(path, id, u"FontColor");
    const Image icons = LoadKeyImage(path, id, u"flage_img", kIconPathChars);
    const int iconFaces = GetSkinInt(path, id, u"flage_state");
    // The icon's x is at least 1, even when the key is absent or zero.
    const int iconX = std::max(1, GetSkinInt(path, id, u"flage_x"));
    const int iconY = GetSkinInt(path, id, u"flage_y");
    const std::optional<std::uint32_t> select = ReadGivenColor(path, id, u"SelectColor");
    const std::uint32_t selectText =
        ReadGivenColor(path, id, u"SelectTextColor").value_or(0xFFFFFFFFu);
    const std::uint32_t disabled = GetSkinColor(path, id, u"DisableColor");

    SkinButton* row = MakeButton(parent, id, kStyleVisible | kStyleEnabled,
                                 GetSkinInt(path, id, u"layout_style"), {x, y, x + w, y + h});
    if (!row)
        return nullptr;
    const Rect box{textX, textY, w, h};
    // Text is centred only when both text offsets are zero; otherwise it flows from (textx,
    // texty).
    const bool centred = textX == 0 && textY == 0;
    // An icon strip narrower than its face count has no faces and is left out.
    const Image icon0 = CutFace(icons, std::max(1, iconFaces), 0);
    const Image icon1 = iconFaces <= 1 ? icon0 : CutFace(icons, iconFaces, 1);

    Image face = BackgroundFace(*row);
    DrawFaceText(face, box, text, centred);
    Put(CanvasOf(face), iconX, iconY, CanvasOf(icon0), PutMode::Copy);
    row->SetStateImage(face, kButtonNormal);

    // The selected face exists only when SelectColor is given. It is a flat fill rather than the
    // background, with the icon blended on top.
    if (select) {
        face = MakeImage(w, h);
        Fill(CanvasOf(face), *select);
        text.color = selectText;
        DrawFaceText(face, box, text, centred);
        Put(CanvasOf(face), iconX, iconY, CanvasOf(icon1), PutMode::Blend);
        row->SetStateImage(face, kButtonHover);
    }

    // The disabled face has the background and DisableColor text, but no icon.
    face = BackgroundFace(*row);
    text.color = disabled;
    DrawFaceText(face, box, text, centred);
    row->SetStateImage(face, kButtonDisabledImage);
    return row;
}

SkinButton* CreateTextButton(SkinControl* parent, std::u16string_view path, int id,
                             std::optional<std::u16string_view> caption) {
    const bool hide = GetSkinInt(path, id, u"hide") != 0;
    const int x = GetSkinInt(path, id, u"x"), y = GetSkinInt(path, id, u"y");
    const int w = GetSkinInt(path, id, u"w"), h = GetSkinInt(path, id, u"h");
    const bool shadow = GetSkinInt(path, id, u"shadow") != 0;
    // A state count of 0 or less means a single face spanning the whole strip.
    const int count = std::max(1, GetSkinInt(path, id, u"state_cnt"));
    const int textX = GetSkinInt(path, id, u"text_x"), textY = GetSkinInt(path, id, u"text_y");
    const bool flowing = GetSkinInt(path, id, u"text_abs") != 0;
    const Image strip = LoadKeyImage(path, id, u"image");
    const int faceWidth = strip.width / count;
    if (strip.empty() || faceWidth < 1)
        return nullptr;
    NineGridSizes grid{GetSkinInt(path, id, u"cx1"), GetSkinInt(path, id, u"cy1"),
                       GetSkinInt(path, id, u"cx2"), GetSkinInt(path, id, u"cy2"),
                       GetSkinInt(path, id, u"cx3"), GetSkinInt(path, id, u"cy3")};
    // The nine-grid comes from the keys only when cx1 and cy1 are both at least 1; otherwise
    // DefaultGrid derives it from one face's size.
    const bool keyGrid = grid.cx1 >= 1 && grid.cy1 >= 1;
    if (!keyGrid)
        grid = DefaultGrid(faceWidth, strip.height);
    FaceText text = ReadFaceText(path, id, FontNameRule::FromLayout);
    // A caption replaces the Text key, cut to kTextChars - 1 = 127 characters.
    if (caption)
        text.text = std::u16string(caption->substr(0, kTextChars - 1));
    const std::uint32_t fontColor = GetSkinColor(path, id, u"FontColor");

    SkinButton* button =
        MakeButton(parent, id, hide ? kStyleEnabled : (kStyleVisible | kStyleEnabled),
                   GetSkinInt(path, id, u"layout_style"), {x, y, x + w, y + h});
    if (!button)
        return nullptr;
    // Drawing stays off while the state faces are installed and is switched back on after the last
    // one.
    button->SetDrawingEnabled(false);
    for (int i = 0; i < std::min(count, kStateImages); ++i) {
        const Image cut = CutFace(strip, count, i);
        Image face = ScaleNineGrid(cut.pixels.data(), cut.width, cut.height, w, h, &grid, 1);
        // Builds the keys FontColor_0, FontColor_1 and so on, one digit per state index.
        const std::u16string key = u"FontColor_" + std::u16string(1, char16_t(u'0' + i));
        // Colour precedence: the state's own key first, then the fixed disabled colour for the
        // disabled face, then FontColor, or the default colour when FontColor is 0.
        if (auto own = ReadGivenColor(path, id, key))
            text.color = *own;
        else if (i == kButtonDisabledImage)
            text.color = kDisabledButtonTextColor;
        else
            text.color = fontColor != 0 ? fontColor : kDefaultButtonTextColor;
        Rect box = OffsetTextBox(textX, textY, w, h);
        if (i == kButtonPressed)
            box.top += 2;
        DrawFaceText(face, box, text, !flowing);
        // The shadow draws the same text a second time, one pixel up and left, in the same colour.
        if (shadow)
            DrawFaceText(face, Offset(box, -1, -1), text, !flowing);
        button->SetStateImage(face, i);
    }
    button->SetDrawingEnabled(true);
    return button;
}

} // namespace ui
