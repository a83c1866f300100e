#include "ui/image/ScaleNineGrid.h"

#include "ui/image/Drawing.h"
#include "ui/image/Pixels.h"

namespace ui {

Image ScaleNineGrid(const std::uint32_t* source, int sw, int sh, int dw, int dh,
                    const NineGridSizes* grid, int useGrid) {
    if (!source || dw <= 0 || dh <= 0)
        return {};
    auto context = CreateDrawingContext();
    auto object = CreateImageObject(sw, sh, source);
    if (!object)
        return {};
    NineGridDescriptor descriptor;
    descriptor.image = &object->image();
    descriptor.sizes = (useGrid && grid) ? *grid : DefaultGrid(sw, sh);
    auto picture = CreatePicture(*context, 0, 0, dw, dh, descriptor, kScaleControl);
    if (!picture)
        return {};
    PaintPicture(*picture, 0, 0, dw, dh);
    // Rendered into a fresh bottom-up bitmap, whose rows are then reversed: the result keeps the
    // source's row order whichever way up the source was.
    Image bitmap = MakeImage(dw, dh);
    Surface surface = CanvasOf(bitmap, RowOrder::BottomUp);
    RenderPicture(*picture, surface);
    FlipRows(bitmap.pixels.data(), dw, dh);
    ReleaseObject(picture);
    ReleaseObject(object);
    ReleaseObject(context);
    return bitmap;
}

} // namespace ui
