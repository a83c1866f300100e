/*
 * Sets up the frame background from the layout at `path`. It reads the image name, the cx1..cy3
 * grid sizes and the repeat flag, loads the image, then hands the grid and the image to the frame,
 * the grid first.
 */
#include "ui/host/FrameBackground.h"

#include <string>

#include "ui/host/SkinFrame.h"
#include "ui/skin/LoadSkinImage.h"
#include "ui/skin/SkinReaders.h"

namespace ui {

int SetFrameBackground(SkinFrame* frame, std::u16string_view path, int borderw, int borderh) {
    if (!frame)
        return 0;
    std::u16string file;
    GetSkinString(path, 0, u"image", file, 256);
    if (file.empty())
        return 0;
    std::u16string lower = file;
    // Only ASCII capitals are lowered, enough to find ".png" in any case; the name itself is
    // passed on unchanged.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    const bool png = lower.find(u".png") != std::u16string::npos;
    // The last argument selects PNG handling (1) or not (0), chosen only by the extension in the
    // name.
    Image image = LoadSkinImage(file, nullptr, nullptr, png ? 1 : 0);
    if (image.empty())
        return 0;
    NineGridSizes grid;
    grid.cx1 = GetSkinInt(path, 0, u"cx1");
    grid.cy1 = GetSkinInt(path, 0, u"cy1");
    grid.cx2 = GetSkinInt(path, 0, u"cx2");
    grid.cy2 = GetSkinInt(path, 0, u"cy2");
    grid.cx3 = GetSkinInt(path, 0, u"cx3");
    grid.cy3 = GetSkinInt(path, 0, u"cy3");
    if (grid.cx1 != 0 && grid.cy1 != 0)
        frame->SetBackgroundGrid(grid, GetSkinInt(path, 0, u"repeat") == 1);
    frame->SetBackground(image, borderw, borderh);
    return 1;
}

} // namespace ui
