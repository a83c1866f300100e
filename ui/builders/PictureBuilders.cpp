// The picture and image button builders.
#include <algorithm>

#include "ui/builders/ControlBuilders.h"
#include "ui/builders/LayoutKeys.h"
#include "ui/controls/ControlFactory.h"
#include "ui/image/ScaleNineGrid.h"
#include "ui/skin/SkinReaders.h"

namespace ui {

namespace {

NineGridSizes ReadGrid(std::u16string_view path, int id) {
    // The six keys are read without checks; a zero or absent key stays 0.
    NineGridSizes g;
    g.cx1 = GetSkinInt(path, id, u"cx1");
    g.cy1 = GetSkinInt(path, id, u"cy1");
    g.cx2 = GetSkinInt(path, id, u"cx2");
    g.cy2 = GetSkinInt(path, id, u"cy2");
    g.cx3 = GetSkinInt(path, id, u"cx3");
    g.cy3 = GetSkinInt(path, id, u"cy3");
    return g;
}

} // namespace

SkinStatic* CreateImageControl(SkinControl* parent, std::u16string_view path, int id, int x,
                               int y) {
    // The image is loaded first, so a missing or undecodable image creates no control.
    Image image = LoadKeyImage(path, id, u"image");
    if (image.empty())
        return nullptr;
    // Each negative coordinate is replaced by its own key, independently of the other.
    if (x < 0)
        x = GetSkinInt(path, id, u"x");
    if (y < 0)
        y = GetSkinInt(path, id, u"y");
    int w = GetSkinInt(path, id, u"w"), h = GetSkinInt(path, id, u"h");
    // A zero size takes the image's own, and an image at its own size is not scaled.
    if (w == 0)
        w = image.width;
    if (h == 0)
        h = image.height;
    if (w != image.width || h != image.height) {
        // exstyle 2 selects the grid from the keys (mode 1); any other value uses mode 0.
        const bool keyGrid = GetSkinInt(path, id, u"exstyle") == 2;
        const NineGridSizes grid = ReadGrid(path, id);
        // A refused grid leaves the picture empty (transparent).
        image = ScaleNineGrid(image.pixels.data(), image.width, image.height, w, h, &grid,
                              keyGrid ? 1 : 0);
    }
    // Any non-zero hide leaves the picture neither visible nor enabled.
    const std::uint32_t style = GetSkinInt(path, id, u"hide") ? 0 : kStyleVisible;
    auto* control = static_cast<SkinStatic*>(
        CreateControl(ControlSpec{id, 0, kControlStatic, style, 0, {x, y, x + w, y + h}, parent}));
    if (control)
        control->SetPicture(image);
    return control;
}

SkinButton* CreateImageButton(SkinControl* parent, std::u16string_view path, int id) {
    const int count = std::max(1, GetSkinInt(path, id, u"state_cnt"));
    const int x = GetSkinInt(path, id, u"x"), y = GetSkinInt(path, id, u"y");
    Image strip = LoadKeyImage(path, id, u"image");
    const int faceWidth = strip.width / count;
    // A strip narrower than state_cnt would cut zero-width faces, so nothing is created.
    if (strip.empty() || faceWidth < 1)
        return nullptr;
    std::uint32_t style = 0;
    // Only a hide or disabled value of 1 or more takes effect; negative values count as not set.
    if (GetSkinInt(path, id, u"hide") < 1)
        style |= kStyleVisible;
    if (GetSkinInt(path, id, u"disabled") < 1)
        style |= kStyleEnabled;
    auto* button =
        static_cast<SkinButton*>(CreateControl(ControlSpec{id,
                                                           0,
                                                           kControlButton,
                                                           style,
                                                           GetSkinInt(path, id, u"layout_style"),
                                                           {x, y, x + faceWidth, y + strip.height},
                                                           parent}));
    if (!button)
        return nullptr;
    button->SetDrawingEnabled(false);
    // Six state images exist; faces beyond them are dropped.
    for (int i = 0; i < std::min(count, kStateImages); ++i)
        button->SetStateImage(CutFace(strip, count, i), i);
    button->SetDrawingEnabled(true);
    return button;
}

} // namespace ui
